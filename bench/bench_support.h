#pragma once
// Small helpers shared by the benchmarks: wall time, peak memory, generated data.
#include <QString>
#include <chrono>
#include <string>

double seconds_since(std::chrono::steady_clock::time_point start);
long peak_rss_kb();  // VmHWM of this process
// A price list of `count` records with non-ASCII text, in our written form.
std::string generate_pricelist(int count);
// A client register of `count` records with non-ASCII text, in our written form.
std::string generate_clients(int count);
// Seconds for a bare simdjson parse of `text` (best of `rounds`), or -1 without simdjson.
double simdjson_parse_seconds(const std::string& text, int rounds = 3);

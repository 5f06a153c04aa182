#pragma once
// Small helpers shared by the benchmarks: wall time, peak memory, generated data.
#include <QString>
#include <algorithm>
#include <chrono>
#include <string>

double seconds_since(std::chrono::steady_clock::time_point start);
long status_kb(const char* field); // a "kB" line of /proc/self/status, e.g. "VmRSS"
inline long rss_kb() { return status_kb("VmRSS"); }
inline long peak_rss_kb() { return status_kb("VmHWM"); }
// Lets VmHWM measure from here on.
void reset_peak();

// The shortest of `rounds` runs of `work`, in seconds.
template <typename Work>
double best_of(int rounds, Work work)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, seconds_since(start));
    }
    return best;
}
// A price list of `count` records with non-ASCII text, in our written form.
std::string generate_pricelist(int count);
// A client register of `count` records with non-ASCII text, in our written form.
std::string generate_clients(int count);
// Seconds for a bare simdjson parse of `text` (best of `rounds`), or -1 without simdjson.
double simdjson_parse_seconds(const std::string& text, int rounds = 3);

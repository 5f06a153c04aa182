#pragma once
// Small helpers shared by the benchmarks: wall time, peak memory, generated data.
#include <QString>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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
// The median and range of a set of figures.
struct Spread {
    double median = 0, low = 0, high = 0;
};
Spread spread(std::vector<double> values);
// Milliseconds of `rounds` runs of `work`: their median and range.
template <typename Work>
Spread sample_ms(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(seconds_since(start) * 1000);
    }
    return spread(std::move(times));
}
// Makes `folder` the working folder and `folder`/home the HOME of this process,
// headless, so that a benchmark touches none of the user's files.
void use_scratch_folder(const QString& folder);
// Writes `text` to `path`; a benchmark without its files stops at once.
void write_text(const QString& path, const std::string& text);
// A price list of `count` records with non-ASCII text, in our written form.
std::string generate_pricelist(int count);
// A client register of `count` records with non-ASCII text, in our written form.
std::string generate_clients(int count);
// Seconds for one parse, best of the rounds, in two settings compared like with
// like: cold, the file read and a new parser (or document) made for it; warm,
// the text already in memory and the parser (or document) made once and reused.
struct ParseSeconds {
    double cold = -1;
    double warm = -1;
};
// One cold parse of a file by simdjson's DOM parser (the file read, a new
// parser); false without simdjson or when the file does not parse.
bool simdjson_parse_file(const QString& path);
// simdjson's DOM parser; -1 without simdjson.
ParseSeconds simdjson_parse_seconds(const QString& path, const std::string& text, int rounds = 3);
// Our reader: json::read_file for cold, json::parse into a reused document for warm.
ParseSeconds our_parse_seconds(const QString& path, const std::string& text, int rounds = 3);

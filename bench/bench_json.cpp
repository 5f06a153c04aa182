// Parse, and parse plus write back, of a generated 100,000-record price list,
// beside a bare simdjson parse of the same file.
#include "bench_support.h"
#include "json_io.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#ifdef HAVE_NLOHMANN
#include <nlohmann/json.hpp>
#endif


int main()
{
    const std::string text = generate_pricelist(100000);
    QTemporaryDir dir;
    const QString path = dir.path() + "/pricelist.json";
    json::write_file(path, text);
    std::printf("file: %.1f MB, 100000 records\n", static_cast<double>(text.size()) / 1e6);

    const double simd = simdjson_parse_seconds(text, 5);
    const double parse = best_of(5, [&] {
        json::Document d;
        json::read_file(path, d);
    });
    const double parse_write = best_of(5, [&] {
        json::Document d;
        json::read_file(path, d);
        json::write_file(path, json::write(d, 4));
    });
    std::printf("simdjson parse          %8.3f s\n", simd);
    std::printf("read + parse            %8.3f s  ratio %.2f (goal <= 1.5)\n", parse, parse / simd);
    std::printf("read + parse + write    %8.3f s  ratio %.2f (goal <= 2.5)\n", parse_write, parse_write / simd);
#ifdef HAVE_NLOHMANN
    const double nl = best_of(3, [&] { auto j = nlohmann::ordered_json::parse(text); });
    std::printf("nlohmann ordered_json   %8.3f s  ratio %.2f\n", nl, nl / simd);
#endif
    std::printf("peak memory             %8ld kB\n", peak_rss_kb());
    return 0;
}

// Parse, and parse plus write back, of a generated 100,000-record price list,
// beside simdjson on the same file; cold compared with cold (file read, new
// parser or document) and warm with warm (text in memory, parser reused).
#include "bench_support.h"
#include "json/json_io.h"

#include <QTemporaryDir>

#include <cstdio>

#ifdef HAVE_NLOHMANN
#include <nlohmann/json.hpp>
#endif

int main()
{
    const std::string text = generate_pricelist(100000);
    QTemporaryDir dir;
    const QString path = dir.path() + "/pricelist.json";
    if (!json::write_file(path, text).ok)
        return 1;
    std::printf("file: %.1f MB, 100000 records; best of 5\n", static_cast<double>(text.size()) / 1e6);

    const ParseSeconds simd = simdjson_parse_seconds(path, text, 5);
    const ParseSeconds ours = our_parse_seconds(path, text, 5);
    const double parse_write = best_of(5, [&] {
        json::Document d;
        json::read_file(path, d);
        json::write_file(path, json::write(d, 4));
    });
    std::printf("                        cold (read + new parser)   warm (in memory, reused)\n");
    std::printf("simdjson parse          %8.3f s                 %8.3f s\n", simd.cold, simd.warm);
    std::printf("our parse               %8.3f s  ratio %5.2f     %8.3f s  ratio %5.2f   (goal <= 1.5)\n",
                ours.cold, ours.cold / simd.cold, ours.warm, ours.warm / simd.warm);
    std::printf("read + parse + write    %8.3f s  ratio %5.2f                              (goal <= 2.5)\n",
                parse_write, parse_write / simd.cold);
#ifdef HAVE_NLOHMANN
    const double nl = best_of(3, [&] { auto j = nlohmann::ordered_json::parse(text); });
    std::printf("nlohmann ordered_json                             %8.3f s  ratio %5.2f\n", nl, nl / simd.warm);
#endif
    std::printf("peak memory             %8ld kB\n", peak_rss_kb());
    return 0;
}

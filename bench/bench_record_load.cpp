// The start's two loads of the master data: RecordFile::load of a price list of
// 100,000 products and of a register of 20,000 clients, one after the other as
// the tabs read them, beside a cold simdjson parse of both files (file read, new
// parser). Every run is a fresh process (a fresh heap, as at start); the two
// kinds alternate round after round. Prints medians and ranges of the time, of
// the peak memory the loads add (VmHWM over what the process held before) and
// of the memory the two documents keep. The loads run a second time with large
// pages refused to the process (as on a system without them), and simdjson is
// also measured as the start-up benchmark sets it: in one long-lived process,
// a new parser for each run.
#include "bench_support.h"
#include "json/record_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <simdjson.h>

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 15;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One run in a process of its own; prints "RUN <total ms> <pricelist ms>
// <clients ms> <peak added kB> <kept kB> <reload ms>".
int child(const char* kind, const char* folder)
{
    const std::string dir(folder);
    const QString pricelist = QString::fromStdString(dir + "/pricelist.json");
    const QString clients = QString::fromStdString(dir + "/clients.json");
    const long before = rss_kb();
    reset_peak();
    double first = 0, second = 0;
    if (std::strncmp(kind, "load", 4) == 0) {
        if (std::strcmp(kind, "load-small-pages") == 0 && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
            return 1;
        json::Document products, register_;
        RecordFile products_file(pricelist), clients_file(clients);
        std::string error;
        const double t0 = now_ms();
        const Loaded a = products_file.load(products, &error);
        const double t1 = now_ms();
        const Loaded b = clients_file.load(register_, &error);
        const double t2 = now_ms();
        if (a != Loaded::Read || b != Loaded::Read || products.Size() != 100000 || register_.Size() != 20000)
            return 1;
        first = t1 - t0;
        second = t2 - t1;
        const long peak = peak_rss_kb() - before, kept = rss_kb() - before;
        // Refresh All: both read again into the same documents.
        const double t3 = now_ms();
        if (products_file.load(products, &error) != Loaded::Read || clients_file.load(register_, &error) != Loaded::Read)
            return 1;
        std::printf("RUN %.3f %.3f %.3f %ld %ld %.3f\n", first + second, first, second, peak, kept, now_ms() - t3);
    } else {
        const auto parse = [](const QString& path) {
            const double t0 = now_ms();
            simdjson::padded_string text;
            simdjson::dom::parser parser;
            simdjson::dom::element doc;
            if (simdjson::padded_string::load(path.toStdString()).get(text) || parser.parse(text).get(doc))
                return -1.0;
            return now_ms() - t0;
        };
        first = parse(pricelist);
        second = parse(clients);
        if (first < 0 || second < 0)
            return 1;
        std::printf("RUN %.3f %.3f %.3f %ld %ld %.3f\n", first + second, first, second, peak_rss_kb() - before, 0L, 0.0);
    }
    std::fflush(stdout);
    return 0;
}

bool run_child(const std::string& self, const char* kind, const QString& folder, std::vector<double>& out)
{
    QProcess p;
    p.start(QString::fromStdString(self), {"--child", kind, folder});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RUN "))
            continue;
        out.clear();
        for (const QByteArray& f : line.mid(4).split(' '))
            out.push_back(f.toDouble());
        return out.size() == 6;
    }
    return false;
}


} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3]);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    QTemporaryDir dir;
    long long bytes = 0;
    // "--files DIR" only writes the two files into DIR, for a profiler to run
    // "--child load DIR" on.
    const bool files_only = argc >= 3 && std::strcmp(argv[1], "--files") == 0;
    const QString folder = files_only ? QString(argv[2]) : dir.path();
    for (const auto& [name, text] : {std::pair{"/pricelist.json", generate_pricelist(100000)},
                                     std::pair{"/clients.json", generate_clients(20000)}}) {
        QFile out(folder + name);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return 1;
        bytes += qint64(text.size());
    }
    if (files_only)
        return 0;

    const char* kinds[] = {"load", "load-small-pages", "simdjson"};
    constexpr int kind_count = 3;
    std::vector<std::vector<double>> runs[kind_count];
    std::vector<double> run, in_process;
    for (int r = -1; r < rounds; ++r) { // round -1 unmeasured: the files in the page cache alike
        for (int i = 0; i < kind_count; ++i) {
            const int k = (i + r + 1) % kind_count; // each kind leads in turn
            if (!run_child(self, kinds[k], dir.path(), run)) {
                std::fprintf(stderr, "child \"%s\" failed\n", kinds[k]);
                return 1;
            }
            if (r >= 0)
                runs[k].push_back(run);
        }
        if (r >= 0) {
            const auto text_of = [&](const char* name) {
                QFile in(dir.path() + name);
                in.open(QIODevice::ReadOnly);
                return in.readAll().toStdString();
            };
            const double both = simdjson_parse_seconds(dir.path() + "/pricelist.json", text_of("/pricelist.json"), 1).cold
                                + simdjson_parse_seconds(dir.path() + "/clients.json", text_of("/clients.json"), 1).cold;
            in_process.push_back(both * 1e3);
        }
    }

    const auto column = [&](int k, size_t field) {
        std::vector<double> v;
        for (const auto& r : runs[k])
            v.push_back(r[field]);
        return spread(v);
    };
    std::printf("files %.1f MiB; %d runs of each, alternating, each a fresh process; median [min - max]\n",
                double(bytes) / (1 << 20), rounds);
    const char* rows[] = {"both", "price list", "clients"};
    const Spread reference = spread(in_process);
    for (int k = 0; k < 2; ++k) {
        std::printf("RecordFile::load%s\n", k == 0 ? "" : ", large pages refused to the process");
        for (size_t f = 0; f < 3; ++f) {
            const Spread load = column(k, f), simd = column(2, f);
            std::printf("  %-11s %7.1f ms [%6.1f - %6.1f]   simdjson cold %7.1f ms [%6.1f - %6.1f]   ratio %.2f\n",
                        rows[f], load.median, load.low, load.high, simd.median, simd.low, simd.high,
                        load.median / simd.median);
        }
        std::printf("  both beside simdjson cold in one long-lived process, %.1f ms [%.1f - %.1f]: ratio %.2f\n",
                    reference.median, reference.low, reference.high, column(k, 0).median / reference.median);
        const Spread reload = column(k, 5);
        std::printf("  both read again into the same documents (Refresh All) %.1f ms [%.1f - %.1f]\n", reload.median,
                    reload.low, reload.high);
    }
    std::printf("goal: both loads <= 0.75 x simdjson cold of both\n");
    const Spread peak = column(0, 3), kept = column(0, 4), simd_peak = column(2, 3);
    std::printf("peak memory added by the loads %6.1f MiB [%5.1f - %5.1f]  (%.2f x the files; simdjson %.1f MiB)\n",
                peak.median / 1024, peak.low / 1024, peak.high / 1024, peak.median * 1024 / double(bytes),
                simd_peak.median / 1024);
    const Spread small_peak = column(1, 3);
    std::printf("  with large pages refused     %6.1f MiB [%5.1f - %5.1f]\n", small_peak.median / 1024,
                small_peak.low / 1024, small_peak.high / 1024);
    std::printf("memory kept by the documents   %6.1f MiB [%5.1f - %5.1f]\n", kept.median / 1024, kept.low / 1024,
                kept.high / 1024);
    return 0;
}

// The master-data tabs on large files: load and first page, page change, adding
// one record (the whole file rewritten) and peak memory, each beside a bare
// simdjson parse of the same file. Each file is measured in a process of its own
// so that the peak memory of one does not hide the other's.

#include "bench_support.h"
#include "gui/widgets/modal_seams.h"

#include "settings/config.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/pricelist_tab.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

template <typename F>
double timed(F&& f)
{
    return best_of(1, f);
}

int measure(bool pricelist, int count, int argc, char** argv)
{
    QTemporaryDir dir;
    use_scratch_folder(dir.path());
    QApplication app(argc, argv);
    config(); // read once, outside the timings

    const QString file = pricelist ? "pricelist.json" : "clients.json";
    ParseSeconds simd;
    long file_bytes = 0;
    {
        std::string text = pricelist ? generate_pricelist(count) : generate_clients(count);
        file_bytes = static_cast<long>(text.size());
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(text.data(), static_cast<qint64>(text.size()));
        out.close();
        simd = simdjson_parse_seconds(file, text);
    }
    malloc_trim(0);

    json::Document added;
    added.Parse(pricelist ? R"({"code": "N-1", "name": "Novi čaj 绿茶", "description": "Opis", "price": 12.5,
                               "unit": "kom"})"
                          : R"({"name": "Novi klijent", "company": "Müller GmbH", "city": "Zürich"})");
    DialogRunner::set_hook([&added](QDialog& dialog) {
        static_cast<RecordDialog&>(dialog).load_data(added);
        return int(QDialog::Accepted);
    });

    const long rss_before = rss_kb();
    reset_peak();
    std::unique_ptr<RecordTableTab> tab;
    const double build = timed([&] {
        if (pricelist)
            tab = std::make_unique<PricelistTab>();
        else
            tab = std::make_unique<ClientsTab>();
    });
    const long peak_load = peak_rss_kb() - rss_before;
    const double reload = timed([&] { tab->load_records(); });

    const int turns = 200;
    const double pages = timed([&] {
        for (int i = 0; i < turns; ++i)
            tab->next_page();
    }) / turns;
    const double add = timed([&] { tab->add_record(); });
    const long peak_all = peak_rss_kb() - rss_before;

    const double mb = file_bytes / 1e6;
    std::printf("%s: %d records, file %.1f MB\n", pricelist ? "pricelist" : "clients", count, mb);
    // Every step below reads (or writes) the file itself: cold, so it is set
    // beside simdjson's cold parse (file read, new parser).
    std::printf("  simdjson parse, cold / warm    %8.2f ms / %.2f ms\n", simd.cold * 1e3, simd.warm * 1e3);
    std::printf("  build tab + load + first page  %8.2f ms   %5.2fx simdjson cold\n", build * 1e3, build / simd.cold);
    std::printf("  reload + first page            %8.2f ms   %5.2fx simdjson cold\n", reload * 1e3, reload / simd.cold);
    std::printf("  page forward (100 rows)        %8.3f ms\n", pages * 1e3);
    std::printf("  add one record (file rewrite)  %8.2f ms   %5.2fx simdjson cold\n", add * 1e3, add / simd.cold);
    std::printf("  peak memory over start, load   %8.1f MB   %5.2fx file\n", peak_load / 1e3, peak_load * 1e3 / file_bytes);
    std::printf("  peak memory over start, all    %8.1f MB   %5.2fx file\n", peak_all / 1e3, peak_all * 1e3 / file_bytes);
    std::printf("  process peak (VmHWM)           %8.1f MB\n", peak_rss_kb() / 1e3);
    std::fflush(stdout);
    DialogRunner::set_hook(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (const auto& [pricelist, count] : {std::pair{true, 100000}, std::pair{false, 20000}}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(measure(pricelist, count, argc, argv));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}

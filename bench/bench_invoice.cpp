// The Invoice tab with a price list of 100,000 products and a register of 20,000
// clients: its share of start-up and of memory beside a bare simdjson parse of
// the same files, opening the item dialog (100,000 products beside 100),
// choosing another client, Add Item at 100 and 1,000 lines, and the peak memory
// with both files loaded by all three tabs. Each memory figure comes from a
// process of its own, so that one peak does not hide another.

#include "bench_support.h"
#include "gui/widgets/modal_seams.h"

#include "settings/config.h"
#include "gui/tabs/clients_tab.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/pricelist_tab.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <type_traits>
#include <vector>

namespace {

constexpr int products = 100000;
constexpr int client_count = 20000;

void print_stats(const char* what, const Spread& s)
{
    std::printf("%-58s median %8.2f ms  (range %.2f-%.2f)\n", what, s.median, s.low, s.high);
}

// The progress lines of the tabs would drown the figures.
struct QuietStdout {
    std::ofstream sink{"/dev/null"};
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(previous); }
};

long files_kb()
{
    return (QFile("pricelist.json").size() + QFile("clients.json").size()) / 1024;
}

// What the tab adds at start (cold: its construction and load_data), beside a cold
// simdjson parse of the two files, and its share of memory. In `folder`: the
// files, or none for the tab alone; `warm`: after a tab without files was built
// and destroyed.
struct Share {
    double built_ms = 0, simd_ms = 0;
    long peak_kb = 0, kept_kb = 0;
};
Share tab_share(const QString& folder, bool warm)
{
    auto text_of = [](const char* path) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll().toStdString();
    };
    Share share;
    share.simd_ms = (simdjson_parse_seconds("pricelist.json", text_of("pricelist.json"), 1).cold
                     + simdjson_parse_seconds("clients.json", text_of("clients.json"), 1).cold)
                    * 1000;
    // In the program the Invoice tab is built after three others: Qt's
    // process-wide state (fonts, style) is set up before it, not by it.
    if (warm) {
        QDir::setCurrent(QDir::currentPath() + "/empty");
        QuietStdout quiet;
        InvoiceTab warm_up;
    }
    QDir::setCurrent(folder);
    malloc_trim(0);
    const long before = rss_kb();
    reset_peak();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<InvoiceTab> tab;
    {
        QuietStdout quiet;
        tab = std::make_unique<InvoiceTab>();
    }
    share.built_ms = seconds_since(start) * 1000;
    share.peak_kb = peak_rss_kb() - before;
    malloc_trim(0); // what the tab holds, not what the allocator kept of the parse
    share.kept_kb = rss_kb() - before;
    return share;
}

void all_tabs_peak()
{
    malloc_trim(0);
    const long before = rss_kb();
    reset_peak();
    QuietStdout quiet;
    PricelistTab pricelist;
    ClientsTab clients;
    InvoiceTab invoice;
    const long peak = peak_rss_kb() - before;
    std::fprintf(stdout, "all three tabs loaded: peak %ld KiB = %.2f x the files (%ld KiB)\n", peak,
                 double(peak) / files_kb(), files_kb());
    std::fflush(stdout);
}

void timings()
{
    std::unique_ptr<InvoiceTab> tab;
    {
        QuietStdout quiet;
        tab = std::make_unique<InvoiceTab>();
    }
    // The dialog with every product, beside one with 100.
    ProductCatalogue few;
    few.load("pricelist_100.json", nullptr);
    auto open_dialog = [&](const ProductCatalogue* list) {
        InvoiceItemDialog dialog(tab.get(), list);
        dialog.show();
        QApplication::processEvents();
        dialog.close();
    };
    const Spread many = sample_ms(7, [&] { open_dialog(&tab->pricelist_data()); });
    const Spread hundred = sample_ms(7, [&] { open_dialog(&few); });
    print_stats("open the item dialog, 100,000 products", many);
    print_stats("open the item dialog, 100 products", hundred);
    std::printf("  ratio %.2f x\n", many.median / hundred.median);

    // The client list's pop-up over 20,000 clients: only the rows it shows are made.
    const Spread popup = sample_ms(7, [&] {
        tab->client_combo->showPopup();
        QApplication::processEvents();
        tab->client_combo->hidePopup();
    });
    print_stats("open the client list, 20,000 clients", popup);

    int next = 1;
    const Spread client = sample_ms(9, [&] {
        QuietStdout quiet;
        tab->client_combo->setCurrentIndex(next++ % client_count);
    });
    print_stats("choose another client (SWIFT look-up reads the register)", client);
    // The look-up stops at the first match: the last client of the register is its worst case.
    const Spread last = sample_ms(9, [&] {
        QuietStdout quiet;
        tab->client_combo->setCurrentIndex(client_count - 1 - (next++ % 2));
    });
    print_stats("choose one of the last two clients", last);
    std::printf("  one frame: 16.0 ms\n");

    DialogRunner::set_hook([](QDialog& dialog) {
        static_cast<InvoiceItemDialog&>(dialog).quantity_spin->setValue(2);
        return int(QDialog::Accepted);
    });
    // An invoice in progress of many lines, restored by a tab of its own in a
    // folder without the master files, then one line added to it.
    const QString here = QDir::currentPath();
    QDir().mkpath("long_invoice");
    write_text("long_invoice/pricelist.json", R"([{"name": "Čaj 绿茶", "price": 10.5}])");
    for (int lines : {100, 1000, 10000}) {
        std::string text = R"({"items": [)";
        for (int i = 0; i < lines; ++i)
            text += std::string(i ? "," : "") + R"({"name": "Čaj 绿茶", "description": "Opis", "quantity": 2, )"
                    R"("price": 10.5, "discount": 5.0, "tax": 20.0, "total": 23.94})";
        text += R"(], "invoice_number": "L-1"})";
        write_text("long_invoice/current_invoice.json", text);
        QDir::setCurrent(here + "/long_invoice");
        std::unique_ptr<InvoiceTab> long_tab;
        reset_peak();
        const long before = rss_kb();
        const Spread restore = sample_ms(3, [&] {
            QuietStdout quiet;
            long_tab = std::make_unique<InvoiceTab>();
            QApplication::processEvents();
        });
        const std::string what = "restore an invoice in progress of " + std::to_string(lines) + " lines (tab built)";
        print_stats(what.c_str(), restore);
        std::printf("  peak memory above the start of it: %ld KiB\n", peak_rss_kb() - before);
        if (lines <= 1000) {
            const Spread add = sample_ms(5, [&] {
                QuietStdout quiet;
                long_tab->add_item(); // the file written, the totals, the table redrawn
                QApplication::processEvents();
            });
            const std::string added = "Add Item on an invoice of " + std::to_string(lines) + " lines";
            print_stats(added.c_str(), add);
        }
        long_tab.reset();
        // As the main window starts: the tab not yet shown holds the lines, and
        // the table is drawn when the tab is first opened.
        std::vector<double> started, opened;
        for (int round = 0; round < 3; ++round) {
            QuietStdout quiet;
            QElapsedTimer clock;
            clock.start();
            long_tab = std::make_unique<InvoiceTab>(nullptr, DeferredTab::Build::WhenShown);
            QApplication::processEvents();
            started.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            long_tab->build();
            QApplication::processEvents();
            opened.push_back(double(clock.nsecsElapsed()) / 1e6);
            long_tab.reset();
        }
        print_stats("  the same at start, the tab not yet shown", spread(started));
        print_stats("  its first opening (the table drawn)", spread(opened));
        QDir::setCurrent(here);
    }
    DialogRunner::set_hook({});
}

// Runs `work` in a process of its own, with its own application object; what
// it returns (a plain value) comes back through a pipe.
template <typename Work>
auto in_child(int argc, char** argv, Work work)
{
    using Result = decltype(work());
    std::fflush(stdout);
    int channel[2];
    if (pipe(channel) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        QApplication app(argc, argv);
        {
            QuietStdout quiet;
            config();
        }
        if constexpr (std::is_void_v<Result>) {
            work();
        } else {
            const Result result = work();
            if (write(channel[1], &result, sizeof result) != sizeof result)
                std::abort();
        }
        std::fflush(stdout);
        _exit(0);
    }
    close(channel[1]);
    if constexpr (std::is_void_v<Result>) {
        waitpid(child, nullptr, 0);
        close(channel[0]);
    } else {
        Result result{};
        const bool got = read(channel[0], &result, sizeof result) == sizeof result;
        waitpid(child, nullptr, 0);
        close(channel[0]);
        if (!got)
            std::abort();
        return result;
    }
}

// The tab's share of start-up and memory, each round in a fresh process.
void tab_shares(int argc, char** argv, bool warm)
{
    constexpr int rounds = 5;
    const QString loaded = QDir::currentPath();
    const QString empty = loaded + "/empty";
    QDir().mkpath(empty);
    std::vector<double> built, simd, ratio, peak, kept, alone_ms, alone_kb;
    for (int i = 0; i < rounds; ++i) {
        const Share s = in_child(argc, argv, [&] { return tab_share(loaded, warm); });
        built.push_back(s.built_ms);
        simd.push_back(s.simd_ms);
        ratio.push_back(s.built_ms / s.simd_ms);
        peak.push_back(double(s.peak_kb) / files_kb());
        kept.push_back(double(s.kept_kb) / files_kb());
        const Share a = in_child(argc, argv, [&] { return tab_share(empty, warm); });
        alone_ms.push_back(a.built_ms);
        alone_kb.push_back(double(a.kept_kb));
    }
    auto show = [](const char* what, const Spread& s, const char* unit) {
        std::printf("  %-56s median %8.2f %s (range %.2f-%.2f)\n", what, s.median, unit, s.low, s.high);
    };
    std::printf("%s: %d rounds, each in a fresh process; files %ld KiB\n",
                warm ? "After Qt's process-wide set-up (a tab built and destroyed first)"
                     : "The first widget of the process",
                rounds, files_kb());
    show("Invoice tab construction + load_data, cold", spread(built), "ms");
    show("the same tab without files, cold", spread(alone_ms), "ms");
    show("simdjson DOM parse of both files, cold", spread(simd), "ms");
    show("  tab / simdjson", spread(ratio), "x ");
    show("tab's peak memory during load / files' size", spread(peak), "x ");
    show("tab's memory kept after load / files' size", spread(kept), "x ");
    show("  the tab without files keeps", spread(alone_kb), "KiB");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    use_scratch_folder(dir.path());
    write_text("pricelist.json", generate_pricelist(products));
    write_text("clients.json", generate_clients(client_count));
    write_text("pricelist_100.json", generate_pricelist(100));
    std::printf("files: pricelist.json %lld KiB (%d products), clients.json %lld KiB (%d clients)\n",
                QFile("pricelist.json").size() / 1024, products, QFile("clients.json").size() / 1024, client_count);

    tab_shares(argc, argv, false);
    tab_shares(argc, argv, true);
    in_child(argc, argv, all_tabs_peak);
    in_child(argc, argv, timings);
    return 0;
}

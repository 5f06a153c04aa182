// The Invoice tab with an invoice in progress of 10,000, 50,000 and 100,000
// lines: the first show of the tab (built when first opened, as in the main
// window) beside an empty invoice, Add Item (the dialog answered at once), and
// Print (the file dialog and the result box answered at once), with whether its
// progress dialog came up and for how long. Each figure is the time the
// window's thread is busy with the action; each size runs in a process of its
// own, whose peak memory (VmHWM) is printed with it.
// Usage: bench_big_invoice [rounds at 10,000 and 50,000 lines] [rounds at 100,000 lines]

#include "bench_support.h"

#include "gui/tabs/invoice_item_dialog.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/widgets/modal_seams.h"
#include "gui/widgets/work_in_background.h"
#include "settings/config.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget> // either, whichever the tab holds
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct QuietStdout {
    std::ofstream sink{"/dev/null"};
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(previous); }
};

double process_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void print_stats(const std::string& what, const Spread& s)
{
    std::printf("  %-46s median %9.2f ms  (range %.2f-%.2f)\n", what.c_str(), s.median, s.low, s.high);
}

void write_invoice(const QString& folder, int lines)
{
    std::string text = R"({"items": [)";
    text.reserve(size_t(lines) * 140 + 64);
    for (int i = 0; i < lines; ++i)
        text += std::string(i ? "," : "") + R"({"name": "Čaj 绿茶 )" + std::to_string(i)
                + R"(", "description": "Opis", "quantity": 2, "price": 10.5, "discount": 5.0, "tax": 20.0, "total": 23.94})";
    text += R"(], "invoice_number": "L-1"})";
    write_text(folder + "/current_invoice.json", text);
}

// The tab as the main window makes it (not yet shown), then its first opening:
// built, shown and painted.
Spread first_show(int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QuietStdout quiet;
        const auto start = std::chrono::steady_clock::now();
        auto tab = std::make_unique<InvoiceTab>(nullptr, DeferredTab::Build::WhenShown);
        tab->build();
        tab->resize(1200, 900);
        tab->show();
        QApplication::processEvents();
        times.push_back(seconds_since(start) * 1000);
    }
    return spread(times);
}

void one_size(int lines, int rounds)
{
    const QString here = QDir::currentPath();
    const QString folder = here + "/lines_" + QString::number(lines);
    QDir().mkpath(folder);
    write_text(folder + "/pricelist.json", R"([{"name": "Čaj 绿茶", "price": 10.5}])");
    const QString empty = here + "/empty_" + QString::number(lines);
    QDir().mkpath(empty);
    write_text(empty + "/pricelist.json", R"([{"name": "Čaj 绿茶", "price": 10.5}])");
    write_invoice(folder, lines);

    std::printf("an invoice of %d lines (%lld KiB), %d rounds:\n", lines,
                QFile(folder + "/current_invoice.json").size() / 1024, rounds);
    QDir::setCurrent(empty);
    const Spread blank = first_show(rounds);
    QDir::setCurrent(folder);
    const Spread full = first_show(rounds);
    print_stats("first show, an empty invoice", blank);
    print_stats("first show, " + std::to_string(lines) + " lines", full);
    std::printf("    difference of the medians %.2f ms\n", full.median - blank.median);

    std::unique_ptr<InvoiceTab> tab;
    {
        QuietStdout quiet;
        tab = std::make_unique<InvoiceTab>();
        tab->resize(1200, 900);
        tab->show();
        QApplication::processEvents();
    }
    DialogRunner::set_hook([](QDialog& dialog) {
        static_cast<InvoiceItemDialog&>(dialog).quantity_spin->setValue(2);
        return int(QDialog::Accepted);
    });
    const Spread add = sample_ms(rounds, [&] {
        QuietStdout quiet;
        tab->add_item();
        QApplication::processEvents();
    });
    print_stats("Add Item", add);
    DialogRunner::set_hook({});

    const QString pdf = folder + "/out.pdf";
    FileDialog::set_hook([&](const QString&, const QString&, const QString&) { return pdf; });
    QString failed;
    MessageBox::set_hook([&](const MessageBox::Shown& box) {
        if (box.kind != MessageBox::Kind::Information)
            failed = box.text;
        return QMessageBox::Ok;
    });
    // How long the window's thread went at most without handling its events
    // while Print ran: a timer ticking every 10 ms notes the longest gap.
    std::vector<double> gaps;
    QTimer ticker;
    ticker.setInterval(10);
    auto last_tick = std::chrono::steady_clock::now();
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last_tick).count());
        last_tick = now;
    });
    std::vector<double> print_cpu;
    // Whether the progress dialog came up, and how long before the end.
    std::vector<double> shown_for;
    int shown_count = 0;
    std::chrono::steady_clock::time_point shown_at;
    bool shown = false;
    WorkInBackground::set_hook([&](const QString&, const QString&) {
        shown = true;
        shown_at = std::chrono::steady_clock::now();
    });
    const Spread print = sample_ms(rounds, [&] {
        shown = false;
        QuietStdout quiet;
        const double cpu_start = process_cpu_ms();
        longest = 0;
        last_tick = std::chrono::steady_clock::now();
        ticker.start();
        tab->print_pdf();
        QApplication::processEvents();
        ticker.stop();
        gaps.push_back(std::max(longest, std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - last_tick).count()));
        print_cpu.push_back(process_cpu_ms() - cpu_start);
        if (shown) {
            ++shown_count;
            shown_for.push_back(seconds_since(shown_at) * 1000);
        }
    });
    WorkInBackground::set_hook({});
    print_stats("Print", print);
    print_stats("  its CPU time, all threads (load on the machine aside)", spread(print_cpu));
    print_stats("  longest the window went without its events", spread(gaps));
    if (shown_count == 0)
        std::printf("    the progress dialog: not shown in %d rounds\n", rounds);
    else
        print_stats("  the progress dialog shown, for (in " + std::to_string(shown_count) + " of "
                        + std::to_string(rounds) + " rounds)",
                    spread(shown_for));
    std::printf("    PDF %lld KiB%s%s\n", QFile(pdf).size() / 1024, failed.isEmpty() ? "" : "; failed: ",
                failed.toUtf8().constData());
    const int rows = tab->items_table->model()->rowCount();
    {
        QuietStdout quiet;
        tab.reset(); // the invoice in progress is on the disk when the tab is gone
    }
    QFile written(folder + "/current_invoice.json");
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    std::printf("    table rows %d; the file holds %d lines\n", rows, int(bytes.count("\"name\"")));
    std::printf("  whole-process peak memory (VmHWM) %ld KiB\n", peak_rss_kb());
    QDir::setCurrent(here);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds_10k = argc > 1 ? std::atoi(argv[1]) : 5;
    const int rounds_100k = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    use_scratch_folder(dir.path());
    for (const auto& [lines, rounds] :
         {std::pair{10000, rounds_10k}, std::pair{50000, rounds_10k}, std::pair{100000, rounds_100k}}) {
        if (rounds <= 0)
            continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            QApplication app(argc, argv);
            {
                QuietStdout quiet;
                config();
            }
            one_size(lines, rounds);
            std::fflush(stdout);
            _exit(0);
        }
        waitpid(child, nullptr, 0);
    }
    return 0;
}

// Open Invoice and Next number as a user meets them right after a start: a fresh
// process starts the window over a folder of saved invoices as the program does
// (the services, the window shown, the folder listed behind it) and, at the
// window's first idle turn, Open Invoice is clicked, or Next number. The folder's
// index as the last run left it, stale (1,000 invoices saved since by another
// copy, the index not told), and missing. Open Invoice: from the click to the
// dialog shown and painted with its first rows, and to the whole list in it;
// from exec to the dialog. Next number: the click. Each at the window's first
// idle turn and half a second after it. Medians and ranges of whole fresh
// processes; pin it to one core (taskset -c 1).
// Usage: bench_open_fresh [invoices] [rounds]
#include "bench_support.h"

#include "gui/invoice_app.h"
#include "gui/tabs/invoice_tab.h"
#include "gui/tabs/open_invoice_dialog.h"
#include "gui/widgets/modal_seams.h"
#include "invoice/saved_invoice_index.h"
#include "invoice/saved_invoices.h"
#include "startup/services.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string record(int i)
{
    static const char* clients[] = {"Jovana Petrović - Šumadija d.o.o.", "Müller - Ölmühle GmbH",
                                    "García - Café del Sur S.L.", "王伟 - 中国贸易有限公司"};
    const int year = 2015 + i / 10000, month = 1 + i % 12, day = 1 + i % 28;
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    std::string text = "{\n    \"invoice_number\": \"" + std::to_string(year) + "-" + std::to_string(1000 + i) + "\",\n";
    for (const char* key : {"invoice_date", "transaction_date", "due_date"})
        text += std::string("    \"") + key + "\": \"" + date + "\",\n";
    text += std::string("    \"client\": \"") + clients[i % 4] + "\",\n    \"items\": [";
    for (int l = 0; l < 3 + i % 5; ++l)
        text += std::string(l ? "," : "") + "\n        {\n            \"name\": \"Čaj od nane\",\n"
                "            \"description\": \"Opis stavke\",\n            \"quantity\": " + std::to_string(1 + l)
                + ",\n            \"price\": 10.5,\n            \"discount\": 0.0,\n            \"tax\": 20.0\n        }";
    text += "\n    ],\n    \"legal_clauses\": \"\",\n    \"notes\": \"\",\n    \"currency\": \"EUR\",\n"
            "    \"format\": \"Universal\",\n    \"kind\": \"invoice\"\n}";
    return text;
}

QString file_of(const QString& folder, int i)
{
    return QStringLiteral("%1/invoice_%2-%3.json").arg(folder).arg(2015 + i / 10000).arg(1000 + i);
}

struct QuietStdout {
    std::ofstream sink{"/dev/null"};
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(previous); }
};

// The child: the start, then the click at the first idle turn. Prints
// "OPEN <exec to dialog> <click to dialog> <rows at first paint> <click to a page of rows> <click to whole list>"
// or "NUMBER <click ms> <the click again 300 ms later>".
int child(int argc, char** argv, const QString& what, double exec_at, int expected, int click_after_ms)
{
    QuietStdout quiet;
    start_services();
    QApplication app(argc, argv);
    set_application_identity();
    InvoiceApp window;
    window.show();
    QTimer::singleShot(click_after_ms, &app, [&] {
        if (what == "number") {
            double first = 0;
            {
                const double at = now_ms();
                window.invoice_tab->fill_next_number();
                first = now_ms() - at;
            }
            QTimer::singleShot(300, &app, [&, first] {
                const double at = now_ms();
                window.invoice_tab->fill_next_number();
                std::fprintf(stderr, "NUMBER %.3f %.3f\n", first, now_ms() - at);
                std::fflush(stderr);
                _exit(0);
            });
            return;
        }
        const double clicked = now_ms();
        DialogRunner::set_hook([&](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            const double shown = now_ms();
            auto* open = static_cast<OpenInvoiceDialog*>(&dialog);
            const int first_rows = open->table->model()->rowCount();
            // The rest that follows, painted as it comes; a page of rows is 40.
            const int page = std::min(40, expected);
            double page_at = first_rows >= page ? shown : 0;
            QElapsedTimer waited;
            waited.start();
            while (open->table->model()->rowCount() < expected && waited.elapsed() < 60000) {
                // Waiting as the event loop waits, not spinning: on one core a
                // spinning wait takes the time from the listing it waits for.
                QEventLoop loop;
                QObject::connect(open->table->model(), &QAbstractItemModel::modelReset, &loop, &QEventLoop::quit);
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                loop.exec();
                if (!page_at && open->table->model()->rowCount() >= page)
                    page_at = now_ms();
            }
            if (!page_at)
                page_at = now_ms();
            std::fprintf(stderr, "OPEN %.3f %.3f %d %.3f %.3f %d\n", shown - exec_at, shown - clicked, first_rows,
                         page_at - clicked, now_ms() - clicked, open->table->model()->rowCount());
            std::fflush(stderr);
            _exit(0);
            return int(QDialog::Rejected);
        });
        window.invoice_tab->open_invoice();
    });
    return app.exec();
}

std::vector<double> run_child(const QString& self, const QString& home, const QString& folder, const char* what,
                              int expected, int click_after_ms = 0)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(self, {"--child", what, QString::number(now_ms(), 'f', 3), QString::number(expected),
                   QString::number(click_after_ms)});
    p.waitForFinished(120000);
    for (const QByteArray& line : p.readAllStandardError().split('\n')) {
        if (!line.startsWith(what[0] == 'o' ? "OPEN " : "NUMBER "))
            continue;
        std::vector<double> figures;
        for (const QByteArray& f : line.split(' ').mid(1))
            figures.push_back(f.toDouble());
        return figures;
    }
    std::fprintf(stderr, "the %s child gave no figures\n", what);
    std::exit(1);
}

void print(const char* what, std::vector<double> values, const char* unit = "ms")
{
    const Spread s = spread(std::move(values));
    std::printf("    %-44s %8.1f %s [%8.1f - %8.1f]\n", what, s.median, unit, s.low, s.high);
}

} // namespace

// The child that makes the index: the folder listed, then the end of the
// application, which waits for the index to be written.
int index_child(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return list_saved_invoices(QDir::currentPath()).empty() ? 1 : 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--index") == 0)
        return index_child(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    constexpr int added = 1000;
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    // BENCH_KEEP=1 keeps the folders made, to look at one run closely.
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("the folders are kept in %s\n", qPrintable(dir.path()));
    }
    const QString home = dir.path() + "/home", folder = dir.path() + "/work", aside = dir.path() + "/aside";
    for (const QString& path : {home, folder, aside})
        QDir().mkpath(path);
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::printf("making %d saved invoices and %d more ...\n", count, added);
    std::fflush(stdout);
    for (int i = 0; i < count + added; ++i)
        write_text(file_of(i < count ? folder : aside, i), record(i));
    const QString index = folder + '/' + saved_invoice_index_file;
    auto move_added = [&](bool into_folder) {
        for (int i = count; i < count + added; ++i)
            QFile::rename(file_of(into_folder ? aside : folder, i), file_of(into_folder ? folder : aside, i));
    };
    // The index as a run over the first files leaves it (stale once the others come),
    // and over all of them: each made by a start left running until it is written.
    auto make_index = [&] {
        QFile::remove(index);
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.start(self, {"--index"});
        p.waitForFinished(300000);
        if (!QFile::exists(index)) {
            std::fprintf(stderr, "no index was made\n");
            std::exit(1);
        }
    };
    // Files written in the last moments before an index is made are read again
    // by every run until one finds them older: the index made as a later run
    // would make it.
    QThread::msleep(2500);
    make_index();
    QFile::copy(index, dir.path() + "/stale_index");
    move_added(true);
    QThread::msleep(2500);
    make_index();
    QFile::copy(index, dir.path() + "/whole_index");
    const int all = count + added;

    struct State {
        const char* name;
        QString index_file; // empty: none
    };
    const std::vector<State> states = {{"index as the last run left it", dir.path() + "/whole_index"},
                                       {"index stale (1,000 saved since)", dir.path() + "/stale_index"},
                                       {"no index", {}}};
    std::printf("%d saved invoices, %d rounds; fresh processes, the click at the window's first idle turn\n", all,
                rounds);
    for (const State& state : states) {
        // At the first idle turn (the soonest a click can come), and half a
        // second after the window shows (a quick user's first click).
        for (const int click_after : {0, 500}) {
            std::vector<double> exec_to_dialog, click_to_dialog, first_rows, page, whole, number, number_later;
            for (int r = 0; r < rounds; ++r) {
                for (const char* what : {"open", "number"}) {
                    QFile::remove(index);
                    if (!state.index_file.isEmpty())
                        QFile::copy(state.index_file, index);
                    const std::vector<double> f = run_child(self, home, folder, what, all, click_after);
                    if (what[0] == 'o') {
                        exec_to_dialog.push_back(f[0]);
                        click_to_dialog.push_back(f[1]);
                        first_rows.push_back(f[2]);
                        page.push_back(f[3]);
                        whole.push_back(f[4]);
                    } else {
                        number.push_back(f[0]);
                        number_later.push_back(f[1]);
                    }
                }
            }
            std::printf("  %s, the click %s:\n", state.name,
                        click_after ? "half a second after the window" : "at the first idle turn");
            print("Open Invoice: exec to the dialog painted", exec_to_dialog);
            print("Open Invoice: click to the dialog painted", click_to_dialog);
            print("  rows in it then", first_rows, "  ");
            print("  click to a page of rows in it", page);
            print("  click to the whole list in it", whole);
            print("Next number: the click", number);
            print("Next number: the click again, 300 ms on", number_later);
            std::fflush(stdout);
        }
    }
    return 0;
}

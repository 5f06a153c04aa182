// Start-up as a user waits for it: from the process's start to the first idle
// turn of the event loop after the window's first paint, and the whole
// process's peak memory (VmHWM) at that moment. Tillory (fresh account in
// English; a stored language German or Chinese; English with a price list of
// 100,000 products and 20,000 clients) beside a bare QMainWindow with the same
// Refresh All button over four empty tabs. Every run is a child process of its
// own with a fresh HOME and working folder; the kinds alternate, round after
// round, so that load on the machine falls on all alike. The large files' share
// is set beside a cold simdjson parse of both files, timed in a fresh process
// of its own in the same rounds (cold with cold), and beside their size.
#include "bench_support.h"
#include "gui/invoice_app.h"
#include "startup/services.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int rounds = 15;

double now_ms()
{
    // CLOCK_MONOTONIC: the same clock in the parent and in every child.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// What the bare window shows: the same button, with the same look, over four empty tabs.
std::unique_ptr<QMainWindow> bare_window()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle("Tillory");
    window->setGeometry(100, 100, 1200, 800);
    auto* central = new QWidget(window.get());
    window->setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    auto* button = new QPushButton("🔄 Refresh All", central);
    button->setStyleSheet(
        "QPushButton { background-color: #FF9800; color: white; border: none; padding: 10px 20px;"
        " font-weight: bold; border-radius: 4px; font-size: 14px; }"
        "QPushButton:hover { background-color: #F57C00; }");
    top->addWidget(button);
    top->addStretch();
    layout->addLayout(top);
    auto* tabs = new QTabWidget(central);
    for (const char* name : {"Settings", "Pricelist", "Clients", "Invoice"})
        tabs->addTab(new QWidget, name);
    layout->addWidget(tabs);
    return window;
}

// Notes the first paint of the window.
class FirstPaint : public QObject {
public:
    bool painted = false;
    double at = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint) {
            painted = true;
            at = now_ms();
        }
        return QObject::eventFilter(watched, event);
    }
};

// One start; prints "STARTUP <idle at, ms> <cpu ms> <VmHWM kB> <phases...>" and
// leaves at once, as the measured part ends at the first idle turn.
int child(int argc, char** argv, bool full)
{
    const double t0 = now_ms();
    if (full)
        start_services();
    const double t_services = now_ms();
    QApplication app(argc, argv);
    if (full)
        set_application_identity();
    const double t_app = now_ms();
    std::unique_ptr<QMainWindow> window = full ? std::make_unique<InvoiceApp>() : bare_window();
    const double t_built = now_ms();
    FirstPaint paint;
    window->installEventFilter(&paint);
    window->show();
    const double t_shown = now_ms();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (!paint.painted)
            return;
        const double idle = now_ms();
        std::printf("STARTUP %.3f %.3f %ld %.3f %.3f %.3f %.3f %.3f\n", idle, cpu_ms(), peak_rss_kb(),
                    t_services - t0, t_app - t_services, t_built - t_app, t_shown - t_built, paint.at - t_shown);
        std::fflush(stdout);
        _exit(0);
    });
    return app.exec();
}

struct Kind {
    const char* name;
    const char* mode;     // "app" or "bare"
    const char* language; // stored in config.json before the start; nullptr: fresh account
    bool large = false;   // the large price list and register in the working folder
};

// The large files, made once; each run of a large kind gets copies.
struct LargeFiles {
    QTemporaryDir dir;
    QString pricelist = dir.path() + "/pricelist.json", clients = dir.path() + "/clients.json";
    long long bytes = 0;

    bool make()
    {
        for (const auto& [path, text] : {std::pair{pricelist, generate_pricelist(100000)},
                                         std::pair{clients, generate_clients(20000)}}) {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
                return false;
            bytes += qint64(text.size());
        }
        return true;
    }
};

struct Run {
    double ms = 0, cpu = 0;
    long kb = 0;
    std::vector<double> phases;
};

bool run_child(const std::string& self, const Kind& kind, const LargeFiles& large, Run& run)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/home", work = dir.path() + "/work";
    QDir().mkpath(home);
    QDir().mkpath(work);
    if (kind.large)
        for (const auto& [from, name] : {std::pair{large.pricelist, "pricelist.json"}, {large.clients, "clients.json"}})
            if (!QFile::copy(from, work + '/' + name))
                return false;
    if (kind.language) {
        QDir().mkpath(home + "/.norvale_invoice/data");
        QFile config(home + "/.norvale_invoice/data/config.json");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QByteArray("{\"language\": \"") + kind.language + "\"}");
    }
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("APPDATA");
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    const double start = now_ms();
    p.start(QString::fromStdString(self), {"--child", kind.mode});
    if (!p.waitForFinished(60000))
        return false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("STARTUP "))
            continue;
        const QList<QByteArray> f = line.mid(8).split(' ');
        run.ms = f[0].toDouble() - start;
        run.cpu = f[1].toDouble();
        run.kb = f[2].toLong();
        for (int i = 3; i < f.size(); ++i)
            run.phases.push_back(f[i].toDouble());
        return true;
    }
    return false;
}


} // namespace

// One cold simdjson parse of both files in a fresh process; prints "SIMDJSON <ms>".
int simdjson_child(const char* pricelist, const char* clients)
{
    const double t0 = now_ms();
    if (!simdjson_parse_file(QString::fromLocal8Bit(pricelist)) || !simdjson_parse_file(QString::fromLocal8Bit(clients)))
        return 1;
    std::printf("SIMDJSON %.3f\n", now_ms() - t0);
    return 0;
}

bool run_simdjson_child(const std::string& self, const LargeFiles& large, double& ms)
{
    QProcess p;
    p.start(QString::fromStdString(self), {"--simdjson", large.pricelist, large.clients});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    const QByteArray out = p.readAllStandardOutput();
    if (!out.startsWith("SIMDJSON "))
        return false;
    ms = out.mid(9).trimmed().toDouble();
    return true;
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "app") == 0);
    if (argc >= 4 && std::strcmp(argv[1], "--simdjson") == 0)
        return simdjson_child(argv[2], argv[3]);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    LargeFiles large;
    if (!large.make()) {
        std::fprintf(stderr, "the large files could not be written\n");
        return 1;
    }
    const std::vector<Kind> kinds = {
        {"bare window, four tabs", "bare", nullptr},
        {"Tillory, English (fresh)", "app", nullptr},
        {"Tillory, German", "app", "de"},
        {"Tillory, Chinese", "app", "zh"},
        {"Tillory, English, large", "app", nullptr, true},
    };
    const size_t english = 1, large_kind = 4;
    std::vector<std::vector<Run>> runs(kinds.size());
    std::vector<double> simd_ms; // the fresh-process simdjson parse, one a round
    // One unmeasured start of each kind first, so that every kind finds the
    // libraries and fonts in the page cache alike.
    for (const Kind& kind : kinds) {
        Run warm;
        if (!run_child(self, kind, large, warm)) {
            std::fprintf(stderr, "child \"%s\" failed\n", kind.name);
            return 1;
        }
    }
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i <= kinds.size(); ++i) {
            const size_t k = (i + static_cast<size_t>(r)) % (kinds.size() + 1); // each kind leads in turn
            if (k == kinds.size()) {
                double ms = 0;
                if (!run_simdjson_child(self, large, ms)) {
                    std::fprintf(stderr, "the simdjson child failed\n");
                    return 1;
                }
                simd_ms.push_back(ms);
                continue;
            }
            Run run;
            if (!run_child(self, kinds[k], large, run)) {
                std::fprintf(stderr, "child \"%s\" failed\n", kinds[k].name);
                return 1;
            }
            runs[k].push_back(run);
        }
    }

    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::printf("platform %s, %d runs of each, alternating; median [min - max]; to the first idle turn "
                "after the first paint\n",
                platform.isEmpty() ? "offscreen" : platform.constData(), rounds);
    std::printf("%-26s %-26s %-26s %-24s %s\n", "", "wall ms", "cpu ms", "peak MiB (VmHWM)", "ratio wall / cpu / peak");
    Spread base_ms{}, base_cpu{}, base_kb{};
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::vector<double> ms, cpu, kb;
        for (const Run& run : runs[k]) {
            ms.push_back(run.ms);
            cpu.push_back(run.cpu);
            kb.push_back(static_cast<double>(run.kb));
        }
        const Spread s_ms = spread(ms), s_cpu = spread(cpu), s_kb = spread(kb);
        if (k == 0) {
            base_ms = s_ms;
            base_cpu = s_cpu;
            base_kb = s_kb;
        }
        char wall[64], c[64], peak[64];
        std::snprintf(wall, sizeof wall, "%6.1f [%6.1f - %6.1f]", s_ms.median, s_ms.low, s_ms.high);
        std::snprintf(c, sizeof c, "%6.1f [%6.1f - %6.1f]", s_cpu.median, s_cpu.low, s_cpu.high);
        std::snprintf(peak, sizeof peak, "%5.1f [%5.1f - %5.1f]", s_kb.median / 1024, s_kb.low / 1024,
                      s_kb.high / 1024);
        std::printf("%-26s %-26s %-26s %-24s", kinds[k].name, wall, c, peak);
        if (k > 0)
            std::printf(" %.2f / %.2f / %.2f", s_ms.median / base_ms.median, s_cpu.median / base_cpu.median,
                        s_kb.median / base_kb.median);
        std::printf("\n");
    }
    std::printf("goal: wall and peak ratios <= 1.3 for English and German, 1.5 for Chinese\n\n");

    // What the large files add, round by round beside the English start of the
    // same round, against a cold simdjson parse of both files and their size.
    std::vector<double> added_ms, added_kb;
    for (int r = 0; r < rounds; ++r) {
        added_ms.push_back(runs[large_kind][size_t(r)].ms - runs[english][size_t(r)].ms);
        added_kb.push_back(double(runs[large_kind][size_t(r)].kb - runs[english][size_t(r)].kb));
    }
    auto text_of = [](const QString& path) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll().toStdString();
    };
    // For comparison: the same parse in this long-lived process, whose heap has
    // memory to reuse (cheaper than a fresh process's).
    std::vector<double> warm_heap_ms;
    for (int r = 0; r < rounds; ++r)
        warm_heap_ms.push_back((simdjson_parse_seconds(large.pricelist, text_of(large.pricelist), 1).cold
                                + simdjson_parse_seconds(large.clients, text_of(large.clients), 1).cold)
                               * 1e3);
    const Spread s_added = spread(added_ms), s_simd = spread(simd_ms), s_kb = spread(added_kb);
    const Spread s_warm_heap = spread(warm_heap_ms);
    const double file_kb = double(large.bytes) / 1024;
    std::printf("100,000 products and 20,000 clients (files %.1f MiB), beside the English start of each round:\n",
                file_kb / 1024);
    std::printf("  start time added            %6.1f ms [%6.1f - %6.1f]\n", s_added.median, s_added.low, s_added.high);
    std::printf("  simdjson parse of both, cold %6.1f ms [%6.1f - %6.1f]  (a fresh process each round)\n", s_simd.median,
                s_simd.low, s_simd.high);
    std::printf("  ratio                        %6.2f x   (goal <= 1)\n", s_added.median / s_simd.median);
    std::printf("  simdjson in this process     %6.1f ms [%6.1f - %6.1f]  (its heap reused; ratio %.2f x)\n",
                s_warm_heap.median, s_warm_heap.low, s_warm_heap.high, s_added.median / s_warm_heap.median);
    std::printf("  peak memory added           %6.1f MiB [%6.1f - %6.1f]\n", s_kb.median / 1024, s_kb.low / 1024,
                s_kb.high / 1024);
    std::printf("  ratio to the files' size     %6.2f x   (goal <= 2)\n\n", s_kb.median / file_kb);

    std::printf("inside the process, median ms: services, QApplication, window built, show(), to first paint\n");
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::printf("%-26s", kinds[k].name);
        for (size_t p = 0; p < runs[k].front().phases.size(); ++p) {
            std::vector<double> v;
            for (const Run& run : runs[k])
                v.push_back(run.phases[p]);
            std::printf(" %7.1f", spread(v).median);
        }
        std::printf("\n");
    }
    return 0;
}

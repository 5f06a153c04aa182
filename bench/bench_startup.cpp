// Start-up: process start to the main window shown and the event loop idle, and
// peak memory, for a fresh account, beside a bare Qt window with four empty tabs.
// Each run is a child process with its own HOME and working folder.
#include "bench_support.h"
#include "config.h"
#include "i18n.h"
#include "invoice_app.h"
#include "logger.h"
#include "simple_translator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int child(int argc, char** argv, bool full)
{
    if (full) {
        app_logger();
        i18n();
        translator();
        config();
    }
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window; // goes before the application object does
    if (full) {
        window = std::make_unique<InvoiceApp>();
    } else {
        window = std::make_unique<QMainWindow>();
        auto* tabs = new QTabWidget;
        for (const char* name : {"Settings", "Pricelist", "Clients", "Invoice"})
            tabs->addTab(new QWidget, name);
        window->setCentralWidget(tabs);
        window->resize(1200, 800);
    }
    window->show();
    QTimer::singleShot(0, &app, [] {
        std::printf("%ld\n", peak_rss_kb());
        std::fflush(stdout);
        QApplication::quit();
    });
    return app.exec();
}

struct Run {
    double ms;
    long kb;
};

Run run_child(const char* self, const char* mode)
{
    QTemporaryDir dir;
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    QElapsedTimer t;
    t.start();
    p.start(self, {"--child", mode});
    p.waitForFinished(60000);
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    return {ms, p.readAllStandardOutput().trimmed().split('\n').last().toLong()};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "app") == 0);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    constexpr int rounds = 11;
    std::vector<double> app_ms, bare_ms;
    long app_kb = 0, bare_kb = 0;
    for (int i = 0; i < rounds; ++i) { // alternate, so load on the machine hits both alike
        const Run a = run_child(self.c_str(), "app");
        const Run b = run_child(self.c_str(), "bare");
        app_ms.push_back(a.ms);
        bare_ms.push_back(b.ms);
        app_kb = std::max(app_kb, a.kb);
        bare_kb = std::max(bare_kb, b.kb);
    }
    const double a = median(app_ms), b = median(bare_ms);
    std::printf("platform: %s, %d runs each, median\n", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                                           : qgetenv("QT_QPA_PLATFORM").constData(), rounds);
    std::printf("bare window, four tabs  %7.1f ms  %7ld kB peak\n", b, bare_kb);
    std::printf("Tillory, fresh account  %7.1f ms  %7ld kB peak\n", a, app_kb);
    std::printf("ratio                   %7.2f     %7.2f      (goal <= 1.3)\n", a / b,
                static_cast<double>(app_kb) / static_cast<double>(bare_kb));
    return 0;
}

// Linked into a windowed program for the start-up benchmarks: the program quits
// on the first turn of its event loop after a window is shown, through its own
// exit path (destructors and all). When BENCH_IDLE_FILE names a file, the
// moment of that turn (CLOCK_MONOTONIC, milliseconds) is written there, so that
// a start can be split into the time to the window and the time to the exit.
// BENCH_STAY_MS keeps the program running that much longer (an untimed start
// that lets the work behind the window finish).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void note_idle()
{
    const char* path = std::getenv("BENCH_IDLE_FILE");
    if (!path || !*path)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%.3f\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6);
        std::fclose(out);
    }
}

// A zero timer alone is not enough: a program may run pending events while it
// builds its window, and a quit() there, before its main loop, is lost.
void arm()
{
    QTimer::singleShot(0, qApp, [] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible()) {
                note_idle();
                const int stay = std::atoi(std::getenv("BENCH_STAY_MS") ? std::getenv("BENCH_STAY_MS") : "0");
                if (stay > 0)
                    QTimer::singleShot(stay, qApp, &QCoreApplication::quit);
                else
                    QCoreApplication::quit();
                return;
            }
        arm();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)

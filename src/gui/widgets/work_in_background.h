#pragma once
// Runs a long piece of work off the window's thread and hands back its result
// on the window's thread. The window keeps repainting meanwhile; input waits
// until the work is done, and when it runs past half a second a modal progress
// dialog (no cancel) says why: at once for work that does not tell how far it
// got, and for work that does, only when what is left will last, so that a
// dialog never flashes up for the moment before the work ends. The work must
// not touch widgets.

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

class WorkInBackground {
public:
    // How far the work got, which it sets as it goes, from any thread.
    class Progress {
    public:
        void set(double fraction) { done.store(fraction, std::memory_order_relaxed); }
        // Between 0 and 1; below 0 until the work first tells.
        double get() const { return done.load(std::memory_order_relaxed); }

    private:
        std::atomic<double> done{-1};
    };

    // Called, in place of showing it, when the progress dialog would be shown
    // (tests); given the dialog's title and text.
    using Hook = std::function<void(const QString& title, const QString& text)>;

    // Runs `work` on the one thread kept for such work; returns when it is done.
    // The dialog, if shown, has `title` and says `text` above its bar.
    static void run(QWidget* parent, const QString& title, const QString& text, const std::function<void()>& work);
    static void run(QWidget* parent, const QString& title, const QString& text,
                    const std::function<void(Progress&)>& work);

    template <typename Result>
    static Result run(QWidget* parent, const QString& title, const QString& text,
                      const std::function<Result()>& work)
    {
        std::optional<Result> result;
        run(parent, title, text, std::function<void()>([&] { result.emplace(work()); }));
        return std::move(*result);
    }

    template <typename Result>
    static Result run(QWidget* parent, const QString& title, const QString& text,
                      const std::function<Result(Progress&)>& work)
    {
        std::optional<Result> result;
        run(parent, title, text, std::function<void(Progress&)>([&](Progress& p) { result.emplace(work(p)); }));
        return std::move(*result);
    }

    static void set_hook(Hook hook);
    // How long the work may take before the dialog is shown, in milliseconds.
    static constexpr int dialog_after_ms = 500;
    // Work that tells how far it got is shown the dialog only when this much
    // or more is left of it by its own pace.
    static constexpr int dialog_least_ms = 400;
};

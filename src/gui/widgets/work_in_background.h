#pragma once
// Runs a long piece of work off the window's thread and hands back its result
// on the window's thread. The window keeps repainting meanwhile; input waits
// until the work is done, and after half a second a modal progress dialog (a
// busy bar, no cancel) says why. The work must not touch widgets.

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

class WorkInBackground {
public:
    // Called, in place of showing it, when the progress dialog would be shown
    // (tests); given the dialog's title and text.
    using Hook = std::function<void(const QString& title, const QString& text)>;

    // Runs `work` on the one thread kept for such work; returns when it is done.
    // The dialog, if shown, has `title` and says `text` above its bar.
    static void run(QWidget* parent, const QString& title, const QString& text, const std::function<void()>& work);

    template <typename Result>
    static Result run(QWidget* parent, const QString& title, const QString& text,
                      const std::function<Result()>& work)
    {
        std::optional<Result> result;
        run(parent, title, text, std::function<void()>([&] { result.emplace(work()); }));
        return std::move(*result);
    }

    static void set_hook(Hook hook);
    // How long the work may take before the dialog is shown, in milliseconds.
    static constexpr int dialog_after_ms = 500;
};

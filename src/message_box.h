#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every modal message box of the program goes through here, so that tests can
// answer them without a modal loop.
class MessageBox {
public:
    enum class Kind { Information, Warning, Critical, Question };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };
    // Answers a box instead of showing it; returns the button "pressed".
    using Hook = std::function<QMessageBox::StandardButton(const Shown&)>;

    static void information(QWidget* parent, const QString& title, const QString& text);
    static void warning(QWidget* parent, const QString& title, const QString& text);
    static void critical(QWidget* parent, const QString& title, const QString& text);
    // Yes and No, No the default. Returns the button pressed.
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text);

    static void set_hook(Hook hook);

private:
    static QMessageBox::StandardButton show(QWidget* parent, const Shown& box);
};

// The save-file dialog, with the same kind of seam.
class FileDialog {
public:
    using Hook = std::function<QString(const QString& caption, const QString& dir, const QString& filter)>;

    // The chosen path, or an empty text when the user cancelled.
    static QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter);
    static void set_hook(Hook hook);
};

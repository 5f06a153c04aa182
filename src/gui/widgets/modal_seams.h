#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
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

    // The box as it is shown: icon, title, text, buttons and default button.
    static std::unique_ptr<QMessageBox> build(QWidget* parent, const Shown& box);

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

// Every modal dialog of the program runs through here, with the same kind of
// seam: a test's hook fills the dialog as a user would and returns
// QDialog::Accepted or QDialog::Rejected in place of the modal loop.
class DialogRunner {
public:
    using Hook = std::function<int(QDialog&)>;

    // The dialog's own modal loop (exec).
    static int exec(QDialog& dialog);
    // Shown modal, raised and activated, then a local event loop that the
    // dialog's finished signal quits; returns the dialog's result.
    static int run_local_loop(QDialog& dialog);
    static void set_hook(Hook hook);
};

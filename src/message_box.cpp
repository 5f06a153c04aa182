/*
 * Shows message boxes, the save-file dialog and custom dialogs, or lets a hook answer in their
 * place. Each showing method first looks at its class's hook and opens the real dialog only when
 * that hook is empty. The hooks are process-wide: one stays in force until set_hook replaces it,
 * and setting an empty one brings the real dialogs back.
 */
#include "message_box.h"

#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>

namespace {
// Built on the first call, so a hook can be set however early in start-up.
MessageBox::Hook& box_hook()
{
    static MessageBox::Hook hook;
    return hook;
}
FileDialog::Hook& file_hook()
{
    static FileDialog::Hook hook;
    return hook;
}
DialogRunner::Hook& dialog_hook()
{
    static DialogRunner::Hook hook;
    return hook;
}
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const Shown& box)
{
    // The hook gets the kind and the texts but not the parent.
    if (box_hook())
        return box_hook()(box);
    switch (box.kind) {
    case Kind::Information: return QMessageBox::information(parent, box.title, box.text);
    case Kind::Warning: return QMessageBox::warning(parent, box.title, box.text);
    case Kind::Critical: return QMessageBox::critical(parent, box.title, box.text);
    case Kind::Question:
        return QMessageBox::question(parent, box.title, box.text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No);
    }
    // Reached only by a value outside the enum.
    return QMessageBox::NoButton;
}

void MessageBox::information(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, {Kind::Information, title, text});
}

void MessageBox::warning(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, {Kind::Warning, title, text});
}

void MessageBox::critical(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, {Kind::Critical, title, text});
}

QMessageBox::StandardButton MessageBox::question(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, {Kind::Question, title, text});
}

void MessageBox::set_hook(Hook hook) { box_hook() = std::move(hook); }

QString FileDialog::get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter)
{
    if (file_hook())
        return file_hook()(caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void FileDialog::set_hook(Hook hook) { file_hook() = std::move(hook); }

int DialogRunner::exec(QDialog& dialog)
{
    if (dialog_hook())
        return dialog_hook()(dialog);
    return dialog.exec();
}

// Like exec, but with an event loop of its own: show returns at once, so the loop holds the caller
// until the dialog emits finished, and result then gives the code it closed with.
int DialogRunner::run_local_loop(QDialog& dialog)
{
    if (dialog_hook())
        return dialog_hook()(dialog);
    dialog.setModal(true);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return dialog.result();
}

void DialogRunner::set_hook(Hook hook) { dialog_hook() = std::move(hook); }

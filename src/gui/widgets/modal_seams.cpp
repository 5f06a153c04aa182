/*
 * Each kind of modal dialog passes through one function that first asks a replaceable hook and
 * opens the real dialog only when none is set. With a hook the caller gets its answer without any
 * window or waiting. An empty hook brings the real dialogs back.
 */
#include "gui/widgets/modal_seams.h"

#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>

namespace {
// Made on first use, so a hook can be set from any static initializer; the reference serves both
// reading and setting.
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
    if (box_hook())
        return box_hook()(box);
    const auto shown = build(parent, box);
    // A box that ends without a result counts as Cancel, even for a question with only Yes and No,
    // so callers should test for Yes.
    if (shown->exec() == -1)
        return QMessageBox::Cancel;
    return shown->standardButton(shown->clickedButton());
}

std::unique_ptr<QMessageBox> MessageBox::build(QWidget* parent, const Shown& box)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (box.kind) {
    case Kind::Information: break;
    case Kind::Warning: icon = QMessageBox::Warning; break;
    case Kind::Critical: icon = QMessageBox::Critical; break;
    case Kind::Question:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    }
    auto built = std::make_unique<QMessageBox>(icon, box.title, box.text, buttons, parent);
    // Enter pressed without reading a question answers No.
    built->setDefaultButton(box.kind == Kind::Question ? QMessageBox::No : QMessageBox::Ok);
    return built;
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

// An empty name means that the user cancelled.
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

int DialogRunner::run_local_loop(QDialog& dialog)
{
    if (dialog_hook())
        return dialog_hook()(dialog);
    dialog.setModal(true);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    QEventLoop loop;
    // accept, reject and done all emit finished, so each of them ends the loop. The dialog must
    // outlive it, as its result is read afterwards.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return dialog.result();
}

void DialogRunner::set_hook(Hook hook) { dialog_hook() = std::move(hook); }

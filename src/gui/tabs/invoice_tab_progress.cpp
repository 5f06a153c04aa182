// The Invoice tab's invoice in progress: written to current_invoice.json after
// each change and a pause in typing, restored at the next start, told when
// it could not be read or written.
#include "gui/tabs/invoice_tab.h"

#include "core/logger.h"
#include "gui/widgets/modal_seams.h"
#include "locale/simple_translator.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>

Invoice InvoiceTab::invoice() const { return editor.document(); }

Status InvoiceTab::prepare_current_invoice_write()
{
    // The write still waiting is done first, and whatever waited is in this one.
    current_invoice_writer.flush();
    fields_edited = false;
    write_timer->stop();
    if (current_invoice.changed_elsewhere()) {
        // Another program wrote the file since this one read or wrote it.
        if (MessageBox::question(this, tr("confirm.file_changed_title"),
                                 fill(tr("confirm.file_changed"), {current_invoice.path()}))
            != QMessageBox::Yes)
            return Status::failure("it was changed by another program and was not replaced");
        QString other;
        if (Status copied = current_invoice.keep_aside("replaced", &other); !copied && QFile::exists(current_invoice.path()))
            return Status::failure("the other program's version could not be copied aside, so it is not replaced: "
                                   + copied.error);
    }
    return Status::success();
}

Status InvoiceTab::write_current_invoice()
{
    if (Status ready = prepare_current_invoice_write(); !ready)
        return ready;
    QString kept;
    const Status saved = current_invoice.save(invoice(), &kept);
    tell_kept(kept);
    return saved;
}

void InvoiceTab::tell_kept(const QString& kept)
{
    if (kept.isEmpty())
        return;
    const QString line = fill("The unreadable content of {} was kept in {}.", {current_invoice.path(), kept});
    print_line(line.toStdString());
    log_warning(line);
}

void InvoiceTab::report_current_invoice(const Status& saved, size_t lines)
{
    if (saved) {
        print_line("Current invoice saved with " + std::to_string(lines) + " items");
        return;
    }
    print_line("Error saving current invoice: " + saved.error);
    // The line stays on screen; without the file it would be gone after a
    // restart: the file is behind the form until a write succeeds.
    fields_edited = true;
    MessageBox::critical(this, tr("Error"),
                         fill(tr("err.save_current_invoice"), {QString::fromStdString(saved.error)}));
}

void InvoiceTab::save_current_invoice()
{
    // From this many lines on, the file is written off the window's thread: its
    // text and its write take longer than a frame.
    constexpr size_t written_aside_from = 2000;
    if (lines().size() < written_aside_from) {
        report_current_invoice(write_current_invoice(), lines().size());
        return;
    }
    // A write still under way is not waited for: this one follows it, and
    // looks itself whether another program wrote the file meanwhile; if so,
    // it hands the write back to be asked about here.
    const bool follows = !current_invoice_writer.idle();
    if (follows) {
        fields_edited = false;
        write_timer->stop();
    } else if (Status ready = prepare_current_invoice_write(); !ready) {
        report_current_invoice(ready, lines().size());
        return;
    }
    current_invoice_writer.post([this, follows, state = invoice()] {
        if (follows && current_invoice.changed_elsewhere()) {
            QMetaObject::invokeMethod(this, [this] { save_current_invoice(); }, Qt::QueuedConnection);
            return;
        }
        QString kept;
        const Status saved = current_invoice.save(state, &kept);
        QMetaObject::invokeMethod(
            this,
            [this, saved, kept, lines = state.lines.size()] {
                tell_kept(kept);
                report_current_invoice(saved, lines);
            },
            Qt::QueuedConnection);
    });
}

void InvoiceTab::show_restore_notice()
{
    shown_once = true;
    if (!restore_notice)
        return;
    const QString notice = std::exchange(restore_notice, nullptr)();
    MessageBox::warning(this, tr("Warning"), notice);
}

void InvoiceTab::load_current_invoice()
{
    current_invoice_writer.flush(); // the file as last handed to be written
    // What was typed and not yet written is written before the file is read back.
    write_pending();
    const QScopedValueRollback<bool> quiet(restoring, true);
    StoredInvoice stored;
    std::string error;
    switch (current_invoice.load(stored, &error)) {
    case Loaded::Absent: print_line("No current invoice file found"); return;
    case Loaded::Failed: {
        print_line("Error loading current invoice: " + error);
        QString kept;
        if (Status copied = current_invoice.keep_aside("unreadable", &kept))
            restore_notice = [this, kept] { return fill(tr("warn.current_invoice_unreadable"), {kept}); };
        else
            restore_notice = [this, path = current_invoice.path(), reason = QString::fromStdString(copied.error),
                              detail = QString::fromStdString(error)] {
                return fill(tr("warn.current_invoice_not_copied"), {path, reason}) + "\n\n" + detail;
            };
        if (shown_once)
            show_restore_notice();
        return;
    }
    case Loaded::Read: break;
    }
    for (const ReadChange& change : stored.changes)
        print_line("Error loading current invoice: " + change_text(change).toStdString());
    if (!stored.changes.isEmpty()) {
        // The file is kept as it was before the next write replaces it.
        QString kept;
        if (Status copied = current_invoice.keep_aside("changed", &kept)) {
            restore_notice = [this, kept, changes = stored.changes] {
                return fill(tr("warn.current_invoice_changed"), {kept}) + "\n\n" + changes_text(changes);
            };
            log_warning("The invoice in progress was read with changes; kept in " + kept);
        } else {
            // Told all the same; the file is not replaced until a copy can be made.
            restore_notice = [this, path = current_invoice.path(), reason = QString::fromStdString(copied.error),
                              changes = stored.changes] {
                return fill(tr("warn.current_invoice_not_copied"), {path, reason}) + "\n\n" + changes_text(changes);
            };
            log_warning("The invoice in progress was read with changes and could not be copied: " + copied.error);
        }
    }
    // Without lines the fields are restored too: the number, the dates and the
    // notes typed before the first line are kept as the lines are.
    if (stored.lines.empty())
        print_line("No current invoice items found");
    else
        print_line("Restored " + std::to_string(stored.lines.size()) + " invoice items");
    apply_stored(stored);
    if (shown_once)
        show_restore_notice();
}

void InvoiceTab::apply_stored(StoredInvoice& stored)
{
    editor.restore(stored, [this](const QString& client) { return clients.find(client) >= 0; });
    editor.check_issued();
    after_document_change(!stored.swift);
    // A draft under an issued document's number stays a draft; told once, as it is restored.
    const QString taken = editor.number_taken_by();
    if (!taken.isEmpty() && std::exchange(taken_told, editor.document().number + '\n' + taken)
                                != editor.document().number + '\n' + taken) {
        const std::function<QString()> before = restore_notice;
        restore_notice = [this, before, taken, number = editor.document().number] {
            const QString told = fill(tr("warn.number_taken"), {number, taken});
            return before ? before() + "\n\n" + told : told;
        };
    }
}

void InvoiceTab::after_document_change(bool look_swift_up)
{
    // A document that holds no SWIFT code shows its client's from the register.
    if (look_swift_up)
        on_client_changed(chosen_client());
    show_fields();
    update_items_table();
    update_totals();
}

// What leaves the Invoice tab: Print PDF, Send by e-mail (a saved document's files
// written beside its record, the message handed to the desktop's mail
// program), and the period's report.
#include "gui/tabs/invoice_tab.h"

#include "delivery/document_files.h"
#include "delivery/hybrid_pdf.h"
#include "delivery/document_mail.h"
#include "einvoice/einvoice_file.h"
#include "gui/mail_program.h"
#include "gui/tabs/report_dialog.h"
#include "gui/widgets/modal_seams.h"
#include "gui/widgets/work_in_background.h"
#include "invoice/document_parties.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "page/documents_folder.h"
#include "page/invoice_page.h"
#include "settings/config.h"

#include <QFileInfo>

void InvoiceTab::send_by_mail(const QString& path)
{
    // What is sent is the record as saved, never the form's unsaved state.
    const QString file = path.isEmpty() ? saved_invoice_file_name(editor.document().number) : path;
    if (path.isEmpty() && (editor.document().number.isEmpty() || !QFileInfo::exists(file))) {
        MessageBox::warning(this, tr("Warning"), tr("warn.send_needs_saved"));
        return;
    }
    Invoice document;
    if (!read_as_saved(file, document))
        return;
    const Party seller = printed_seller(document, config.get_company_info());
    const Party buyer = printed_buyer(document, buyer_from_register(QStringLiteral("clients.json"), document.client,
                                                                    document.swift));
    const QString language =
        invoice_page::document_language(document, QString::fromStdString(i18n().current_lang()));
    const auto texts = i18n().texts_of(language.toStdString());
    const QString profile = einvoice_beside_pdf() ? chosen_einvoice_profile() : QString();
    const QString folder = QFileInfo(file).absolutePath();
    invoice_page::prepare();
    DocumentFiles files;
    const Status made = WorkInBackground::run<Status>(this, tr("btn.send_by_mail"), folder, [&] {
        return write_document_files(document, seller, buyer, folder, texts, language, profile, files);
    });
    if (!made) {
        MessageBox::critical(this, tr("Error"), fill(tr("Error generating PDF: {}"), {QString::fromStdString(made.error)}));
        return;
    }
    if (!files.not_written.isEmpty())
        MessageBox::warning(this, tr("Warning"), tr("warn.einvoice_not_written") + "\n\n" + files.not_written.join('\n'));
    const MailMessage message = document_mail(document, seller, buyer, texts, language, files.all());
    const QStringList written = files.all();
    hand_to_mail_program(xdg_email_arguments(message), this, [this, folder, written] {
        MessageBox::information(this, tr("mail.no_program_title"),
                                fill(tr("mail.no_program"), {folder}) + "\n\n" + written.join('\n'));
    });
}

void InvoiceTab::open_report() { show_period_report(this); }

void InvoiceTab::print_pdf()
{
    if (lines().empty()) {
        MessageBox::warning(this, tr("Warning"), tr("Please add at least one item to the invoice."));
        return;
    }
    // An issued document is printed from its record: the page is what was issued.
    if (is_issued(editor.document().kind) && !editor.read_only()) {
        const QString taken = editor.number_taken_by();
        MessageBox::warning(this, tr("Warning"),
                            taken.isEmpty() ? tr("warn.print_needs_saved")
                                            : fill(tr("warn.number_taken"), {editor.document().number, taken}));
        return;
    }
    const QString proposed = documents_pdf_path(editor.document().number);
    // The fonts load before the dialog opens, so the wait after the click that ends it stays short.
    invoice_page::prepare();
    const QString path = FileDialog::get_save_file_name(this, tr("Save PDF Invoice"), proposed, tr("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    Invoice printed = invoice();
    // A saved document prints the parties it was saved with.
    printed.buyer = printed_buyer(printed, get_current_client_data());
    const Party seller = printed_seller(printed, config.get_company_info());
    const QString language =
        invoice_page::document_language(printed, QString::fromStdString(i18n().current_lang()));
    const auto texts = i18n().texts_of(language.toStdString());
    // An issued document prints as Factur-X where Settings chose it: its CII inside the PDF.
    const bool hybrid = editor.read_only() && facturx_chosen();
    QStringList not_inside;
    // A long invoice takes seconds: made off the window's thread, behind a progress dialog.
    const Status made = WorkInBackground::run<Status>(this, tr("Save PDF Invoice"), path,
                                                      [&](WorkInBackground::Progress& progress) {
        if (hybrid) {
            const Status written = write_hybrid_pdf(printed, seller, printed.buyer, path, texts, language,
                                                    QStringLiteral("en16931"), &not_inside);
            if (written || not_inside.isEmpty())
                return written;
        }
        return invoice_page::build(printed, seller, path, texts, language,
                                   [&progress](double done) { progress.set(done); });
    });
    if (!made) {
        MessageBox::critical(this, tr("Error"), fill(tr("Error generating PDF: {}"), {QString::fromStdString(made.error)}));
        return;
    }
    QString done = fill(tr(hybrid && not_inside.isEmpty() ? "invoice.facturx_saved" : "PDF invoice saved as {}"), {path});
    // What the document lacks to be Factur-X: printed as a plain PDF, and told.
    if (hybrid && !not_inside.isEmpty()) {
        MessageBox::warning(this, tr("Warning"),
                            done + "\n\n" + tr("warn.einvoice_not_written") + "\n\n" + not_inside.join('\n'));
        return;
    }
    // An issued document's e-invoice goes beside its PDF when Settings ask for it.
    if (editor.read_only() && einvoice_beside_pdf() && !hybrid) {
        const QString xml = einvoice_beside(path, printed.number);
        const QString missing = write_einvoice_of(printed, xml);
        if (!missing.isEmpty()) {
            MessageBox::warning(this, tr("Warning"),
                                done + "\n\n" + tr("warn.einvoice_not_written") + "\n\n" + missing);
            return;
        }
        done += '\n' + fill(tr("invoice.einvoice_saved"), {xml});
    }
    MessageBox::information(this, tr("Success"), done);
}

// What leaves the Invoice tab: Send by e-mail (a saved document's files
// written beside its record, the message handed to the desktop's mail
// program), and the period's report.
#include "gui/tabs/invoice_tab.h"

#include "delivery/document_files.h"
#include "delivery/document_mail.h"
#include "einvoice/einvoice_file.h"
#include "gui/mail_program.h"
#include "gui/tabs/report_dialog.h"
#include "gui/widgets/modal_seams.h"
#include "gui/widgets/work_in_background.h"
#include "invoice/document_parties.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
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

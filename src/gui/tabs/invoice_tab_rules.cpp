// The Invoice tab keeps the books' rules: each step and each save asks the
// core's rules (invoice/document_rules) with the records they concern, and
// says what a refusal says.
#include "gui/tabs/invoice_tab.h"

#include "invoice/ledger.h"
#include "invoice/payment_reminder.h"

#include "core/clock.h"
#include "gui/tabs/document_step_dialog.h"
#include "gui/widgets/modal_seams.h"
#include "invoice/credit_correction.h"
#include "invoice/document_flow.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "invoice/document_parties.h"
#include "invoice/invoice_totals.h"
#include "invoice/saved_invoices.h"
#include "page/invoice_page.h"
#include "locale/currency_helpers.h"
#include "locale/i18n.h"
#include "locale/simple_translator.h"
#include "settings/config.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Keeps the order of the list, so the numbers can be joined into one message as they come.
QStringList numbers_of(const std::vector<Invoice>& documents)
{
    QStringList numbers;
    for (const Invoice& d : documents)
        numbers << d.number;
    return numbers;
}

// The saved documents of `kind` made from `number`, but the one numbered `own`.
std::vector<Invoice> others_made_from(const QString& number, DocumentKind kind, const QString& own)
{
    std::vector<Invoice> made = documents_made_from(number, kind, list_saved_invoices(QDir::currentPath()));
    // The document's own earlier record must not count against itself when it is saved again. With
    // room for 100.00 and this advance saved at 60.00, a second save would otherwise find only
    // 40.00 left and be refused.
    made.erase(std::remove_if(made.begin(), made.end(), [&](const Invoice& d) { return d.number == own; }), made.end());
    return made;
}

} // namespace

// An argument that starts with "kind." is itself a translation key and is translated before it
// goes into the sentence; numbers and amounts go in as they are. The arguments are copied because
// the refusal is const.
QString InvoiceTab::refusal_text(const Refusal& refusal) const
{
    QStringList args = refusal.args;
    for (QString& arg : args)
        if (arg.startsWith(QLatin1String("kind.")))
            arg = tr(arg);
    return fill(tr(QString::fromLatin1(refusal.key)), args);
}

// True for the kinds whose lines made_document works out from a source document and its standing.
// An invoice made from a proforma is not among them.
bool InvoiceTab::lines_are_made() const
{
    const DocumentKind kind = editor.document().kind;
    return kind == DocumentKind::CreditNote || kind == DocumentKind::AdvanceInvoice || kind == DocumentKind::Reminder;
}

// Stricter than open_saved, which opens a record read with changes after a warning: here such a
// record is refused. The user has been told by the time false is returned, and `document` is
// assigned only at the end, so on failure it keeps what it held.
bool InvoiceTab::read_as_saved(const QString& file, Invoice& document)
{
    StoredInvoice stored;
    if (Status read = read_stored_invoice(file, stored); !read) {
        MessageBox::warning(this, tr("Warning"), QString::fromStdString(read.error));
        return false;
    }
    if (!stored.changes.isEmpty()) {
        MessageBox::warning(this, tr("Warning"),
                            fill(tr("warn.record_read_with_changes"), {QFileInfo(file).fileName()}) + "\n\n"
                                + changes_text(stored.changes));
        return false;
    }
    document = stored_document(stored, Clock::today(), editor.default_currency(), editor.default_format());
    return true;
}

// Builds the next document in memory and saves nothing. An empty result means the user cancelled
// or declined, or was already told why it cannot be made, so a caller needs no message of its own
// for these.
std::optional<Invoice> InvoiceTab::made_document(DocumentKind kind, const Invoice& source)
{
    // Listed once, so that each check of this step judges the same set of records.
    const std::vector<SavedInvoice> saved = list_saved_invoices(QDir::currentPath());
    const QDate today = Clock::today();
    switch (kind) {
    case DocumentKind::Invoice: {
        // One sale, one invoice: a second one only when the user says so.
        const std::vector<Invoice> invoices = documents_made_from(source.number, DocumentKind::Invoice, saved);
        if (!invoices.empty()
            && MessageBox::question(this, tr("confirm.second_invoice_title"),
                                    fill(tr("confirm.second_invoice"), {source.number, numbers_of(invoices).join(", ")}))
                   != QMessageBox::Yes)
            return std::nullopt;
        // The three starting values are a date, an amount and a note; this step uses only the date
        // that comes back.
        const std::optional<DocumentStep> step = ask_document_step(this, DocumentStep::Delivery, {today, 0, {}});
        if (!step)
            return std::nullopt;
        // An advance is deducted once, by the first invoice that deducts it.
        const std::vector<Invoice> advances = advances_not_deducted(
            documents_made_from(source.number, DocumentKind::AdvanceInvoice, saved), invoices);
        return invoice_from_proforma(source, today, step->date, advances);
    }
    case DocumentKind::AdvanceInvoice: {
        // What the proforma still leaves for advances, in minor units of its currency, with the
        // advances already saved taken into account.
        const long long room =
            advance_room(source, documents_made_from(source.number, DocumentKind::AdvanceInvoice, saved));
        const Money left{room, money_places(source.currency)};
        const double received = received_amount(source);
        // Offers what was received if it fits the room, or else the whole room. With a room of
        // 4000 at two places, 25.00 received is offered as it is, while 55.00 is 5500 and so 40.00
        // is offered.
        const std::optional<DocumentStep> step = ask_document_step(
            this, DocumentStep::Advance, {today, received > 0 && to_minor(received, left.places) <= room ? received : left.value(), {}},
            source.currency);
        if (!step)
            return std::nullopt;
        // Written as a negation so that a value that is not a number is refused along with zero
        // and negative amounts.
        if (!(step->amount > 0)) {
            MessageBox::warning(this, tr("Warning"), tr("warn.advance_amount"));
            return std::nullopt;
        }
        // Money received against the proforma, never more than it asks.
        if (to_minor(step->amount, left.places) > room) {
            // The amounts were compared in whole minor units, so rounding in a double cannot tip
            // the result: against a room of 4000, 40.00 passes and 40.01 stops here.
            MessageBox::warning(this, tr("Warning"),
                                fill(tr("warn.advance_above_proforma"),
                                     {source.number, format_amount(left.value(), source.currency, locale())}));
            return std::nullopt;
        }
        // Named in the language the proforma is printed in, with what it pays for.
        const QString language = invoice_page::document_language(source, QString::fromStdString(i18n().current_lang()));
        const auto text = i18n().texts_of(language.toStdString());
        Invoice made = advance_invoice_from_proforma(source, step->amount, step->date, text("invoice.advance_item"),
                                                     text("invoice.advance_line"), language);
        // No lines is the sign that the amount could not be spread over the proforma; a document
        // without lines could not be saved anyway.
        if (made.lines.empty()) {
            MessageBox::warning(this, tr("Warning"), tr("warn.advance_not_split"));
            return std::nullopt;
        }
        return made;
    }
    case DocumentKind::CreditNote: {
        const std::vector<Invoice> notes = documents_made_from(source.number, DocumentKind::CreditNote, saved);
        Invoice made = credit_note_for(source, today);
        // The lines are replaced by what the earlier credit notes left of the invoice. That is why
        // an empty list is told as credited in full, with the numbers of those notes.
        made.lines = credit_room(source, notes);
        if (made.lines.empty()) {
            MessageBox::warning(this, tr("Warning"),
                                fill(tr("warn.credited_in_full"), {source.number, numbers_of(notes).join(", ")}));
            return std::nullopt;
        }
        // Why the invoice is corrected, printed on the credit note.
        const std::optional<DocumentStep> step = ask_document_step(this, DocumentStep::Correction, {today, 0, {}});
        if (!step)
            return std::nullopt;
        made.correction_reason = step->note;
        return made;
    }
    case DocumentKind::Reminder: {
        // Only an invoice past its due date with something still due, as the books stand today.
        const std::optional<Standing> standing = standing_of(source.number, saved, today);
        if (!standing || !may_be_reminded(*standing)) {
            MessageBox::warning(this, tr("Warning"), fill(tr("warn.reminder_not_overdue"), {source.number}));
            return std::nullopt;
        }
        // The new due date and the fee are only suggestions; what the user confirms goes into the
        // reminder, which is itself dated today.
        const std::optional<DocumentStep> step = ask_document_step(
            this, DocumentStep::Reminder, {today.addDays(reminder_days), stored_reminder_fee(), {}}, source.currency);
        if (!step)
            return std::nullopt;
        return payment_reminder_for(source, *standing, today, step->date, step->amount, tr("invoice.reminder_fee_line"));
    }
    case DocumentKind::Proforma:
        // A quote accepted becomes the proforma that asks for payment.
        return proforma_from_quote(source, today);
    // A quote is not made from another document, so it ends in an empty result without a message.
    case DocumentKind::Quote: break;
    }
    return std::nullopt;
}

// Gives the first refusal found, or nothing when the document may be saved, and shows no message
// itself: save_invoice does that through refusal_text. The general rules come first, then those of
// the kind against its source. `existing` is null when no record could be read under that number.
std::optional<Refusal> InvoiceTab::save_refused(const Invoice& document, const StoredInvoice* existing) const
{
    const QString pattern = series_pattern_for(document.kind, document);
    if (std::optional<Refusal> refused = save_refusal(document, pattern, existing))
        return refused;
    // What the document is made from, as saved.
    const auto source = [&](Invoice& read) {
        // A source that is missing, cannot be read or was read with changes counts as no source,
        // and the caller then refuses in the same words as for a source of the wrong kind.
        StoredInvoice stored;
        const QString file = saved_invoice_file_name(document.based_on);
        if (!QFileInfo(file).isFile() || !read_stored_invoice(file, stored) || !stored.changes.isEmpty())
            return false;
        read = stored_document(stored, Clock::today(), document.currency, document.format);
        return true;
    };
    Invoice from;
    switch (document.kind) {
    case DocumentKind::CreditNote:
        // `from` is filled only when source() succeeds, so that call has to stay in front of the
        // tests of its kind.
        if (!source(from) || (from.kind != DocumentKind::Invoice && from.kind != DocumentKind::AdvanceInvoice))
            return Refusal{"warn.make_from_invoice", {}};
        // Whether the correction is explained well enough depends on the seller's country, taken
        // from the seller as printed on this document.
        if (std::optional<Refusal> unexplained =
                correction_refusal(document, printed_seller(document, config.get_company_info()).country_code))
            return unexplained;
        return credit_refusal(document, from, others_made_from(from.number, DocumentKind::CreditNote, document.number));
    case DocumentKind::AdvanceInvoice: {
        if (!source(from) || from.kind != DocumentKind::Proforma)
            return Refusal{"warn.make_from_proforma", {}};
        // Worked out again although made_document checked it, since the document and the other
        // advances can change before the save. An advance of 40.00 made while 40.00 was left is
        // refused if only 10.00 is left now: 4000 is above 1000.
        const long long room =
            advance_room(from, others_made_from(from.number, DocumentKind::AdvanceInvoice, document.number));
        if (money_totals(document).total > room)
            return Refusal{"warn.advance_above_proforma",
                           {from.number, format_amount(Money{room, money_places(from.currency)}.value(),
                                                       from.currency, locale())}};
        return std::nullopt;
    }
    case DocumentKind::Invoice:
        // Advances may use up the whole total but not exceed it: 100.00 less advances of 100.00
        // leaves zero and passes, less 120.00 leaves -20.00 and is refused.
        if (document_money(document).payable() < 0)
            return Refusal{"warn.advances_above_total", {}};
        return std::nullopt;
    case DocumentKind::Reminder:
        // Only the kind of the source is checked at saving; whether the invoice is overdue was
        // judged in made_document.
        if (!source(from) || (from.kind != DocumentKind::Invoice && from.kind != DocumentKind::AdvanceInvoice))
            return Refusal{"warn.make_from_invoice", {}};
        return std::nullopt;
    // These kinds are not checked against a source, so the general rules above decide alone.
    case DocumentKind::Proforma:
    case DocumentKind::Quote: break;
    }
    return std::nullopt;
}

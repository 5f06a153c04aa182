#pragma once
// The invoice in progress and the editor's rules, without widgets: what a
// restore, an open, a duplicate, a conversion and a clear put in place, which
// number comes next in the document's series, whether a save may replace the
// file under its number, and whether the document may still change. The
// Invoice tab shows this value and writes every edit into it.

#include "invoice/invoice.h"
#include "invoice/invoice_files.h"
#include "invoice/invoice_totals.h"
#include "invoice/saved_invoice.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class InvoiceEditor {
public:
    InvoiceEditor(const QString& default_currency, const QString& format, const QDate& today);

    // The document as it stands: fields, lines, currency, format, kind.
    const Invoice& document() const { return doc; }
    // Where the form writes its fields as they are edited.
    Invoice& fields()
    {
        kept_money.reset(); // whatever changes through here is counted again
        return doc;
    }
    // The document's money by the one rule, kept between changes: a line added
    // is counted alone, not the whole invoice again.
    const MoneyTotals& money() const;

    // Settings' currency, for new documents: the one in progress takes it only
    // while it has no lines, since one with lines was made in its own.
    void set_default_currency(const QString& currency);
    const QString& default_currency() const { return currency_default; }
    // Settings' page format, for new documents: one opened from a saved record keeps the record's.
    void set_default_format(const QString& format);
    const QString& default_format() const { return format_default; }

    void add_line(InvoiceLine line);
    // A credit note's line reduced to `quantity` (above 0, at most what it
    // holds, three decimals); false, nothing changed, otherwise.
    bool reduce_quantity(int row, double quantity);
    bool remove_line(int row);
    // Every line's total worked out again in the document's currency.
    void refresh_totals();

    // Puts a stored document in place: its lines and kind, and each field it
    // holds (the others stay); a stored client only when `client_known` takes
    // it; the currency and the page format stored, else the defaults.
    void restore(const StoredInvoice& stored, const std::function<bool(const QString&)>& client_known);

    // An empty proforma of `today` in the default currency, for `first_client`.
    void reset(const QDate& today, const QString& first_client);

    // A saved document opened from `path` as it is: issued, it cannot change.
    void open(const StoredInvoice& stored, const QString& path,
              const std::function<bool(const QString&)>& client_known);
    // The same lines as a new proforma: `number`, today's dates, no payments,
    // nothing it was based on (an issued kind is made only by its step).
    void duplicate(const StoredInvoice& stored, const QString& number, const QDate& today,
                   const std::function<bool(const QString&)>& client_known);
    // A document made from another (document_flow), not yet saved.
    void take_made(Invoice made);

    // Whether the document is an issued one saved under its number: it is
    // printed, paid and corrected, never changed.
    bool read_only() const { return issued_saved; }
    // Looks again at the file under the document's number (after a save, a
    // restore): when it is this document, issued, the document is read only and
    // takes the parties it was saved with, its format and the payments recorded
    // since. An issued record of other content there leaves the document a
    // draft, whose number is taken (number_taken_by).
    void check_issued(const QString& folder = {});
    // The file of the issued document whose number this draft carries; empty when none.
    const QString& number_taken_by() const { return taken_by; }

    enum class SaveStep { Write, Ask, Refuse };
    // What a save may do with `existing`, the record read from the file it
    // would write (`existing_read`: it could be read with no change): replace
    // the same document at once, ask before replacing another, never replace
    // an issued one.
    SaveStep save_step(bool existing_read, const StoredInvoice& existing) const;

    // The saved file opened with changes, until a save over it; a later save
    // over that file asks.
    const QString& opened_with_changes() const { return changed_file; }
    void set_opened_with_changes(const QString& file) { changed_file = file; }

private:
    Invoice doc;
    QString currency_default;
    QString format_default;
    QString changed_file;
    mutable std::optional<MoneyTotals> kept_money;
    bool issued_saved = false;
    QString taken_by;
};

// Whether the document in progress `document` is the issued record `record`:
// the same kind, number, dates, lines, texts, currency and lineage.
bool is_record_of(const Invoice& document, const StoredInvoice& record);


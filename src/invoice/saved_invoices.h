#pragma once
// The saved invoices of a folder (invoice_*.json) as a list shows them: number,
// invoice date, client, total and currency. A file is read whole, with every
// check of the JSON reader, but only those values are kept; the total is the
// one the lines give by the money rule (invoice_totals), whatever total an
// earlier version stored. Only files the folder's index does not know as they
// are now are read (saved_invoice_index.h); the index is all that is written.

#include "invoice/saved_invoice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/status.h"
#include "invoice/invoice.h"

#include <optional>
#include <functional>
#include <vector>

// The saved invoices of `folder`, newest invoice date first; one date by
// number, the greatest first (the digits of a number compared as numbers);
// invoices without a readable date after those with one, and the unreadable
// files last, by name. A file that reads but holds no invoice (an object with
// a text invoice_number and a list of items) is not listed.
std::vector<SavedInvoice> list_saved_invoices(const QString& folder);

// Hands `use` the saved invoices of `folder` as listed, in no particular
// order, without a copy: for a reader that goes over them all once (the
// period's report of 100,000). Other listings wait meanwhile.
void visit_saved_invoices(const QString& folder, const std::function<void(const std::vector<SavedInvoice>&)>& use);

// The list as far as it is known now, without waiting for the listing made
// behind the window (prepare_saved_invoices): the whole list once that is
// done; meanwhile how many invoices it knows so far, of how many files (0
// while it does not know yet) and, when they are at least `at_least`, those,
// in the list's order.
struct SavedInvoicesNow {
    bool whole = false;
    size_t known = 0;
    size_t files = 0;
    std::optional<std::vector<SavedInvoice>> invoices;
};
SavedInvoicesNow saved_invoices_now(const QString& folder, size_t at_least = 0);
// Calls `ready` on the application's thread once that listing is done (soon,
// when none is under way): saved_invoices_now then gives the whole list.
void when_saved_invoices_prepared(std::function<void()> ready);

// The next free number for `pattern` and `invoice_date` among the saved
// invoices of `folder`: next_invoice_number over their numbers and file names.
QString next_saved_invoice_number(const QString& folder, const QString& pattern, const QDate& invoice_date);

// Lists `folder` and works out its names taken on a thread of its own, so that
// the first list or next number asked for finds them made (asked meanwhile,
// they wait for it rather than start again). Only while an application runs,
// whose end stops it.
void prepare_saved_invoices(const QString& folder);

// Writes `document` as a saved record in the working folder
// (save_invoice_record): an issued one sealed after the last record of its
// series there.
Status save_document_record(const Invoice& document, QString* written, const QString& keep_old_as = {});

// `file_name` of `folder` read as a list shows it, now, past any index: a
// record marked unreadable, or nothing for a file that holds no invoice.
std::optional<SavedInvoice> read_saved_invoice(const QString& folder, const QString& file_name);

// The numbers of the readable invoices listed, for numbering.
QStringList saved_numbers(const std::vector<SavedInvoice>& invoices);
// The file names of everything listed, readable or not.
QStringList saved_file_names(const std::vector<SavedInvoice>& invoices);

#pragma once
// A small index of a folder's saved invoices, kept in the folder itself
// (.tillory_index, a compact binary file, only ever a cache): for each
// invoice_*.json its size, its modification time and the values the list
// shows. A listing reads again only the files that are new or whose size or
// time changed, drops the files that are gone, and rewrites the index (through
// the atomic writer) only when something changed; a large one on a thread of
// its own while an application runs, a moment later, which the application
// waits for as it ends. An index that does not read is rebuilt without a word.
// Within one run the index is also held in memory, so that a listing after the
// first reads no file but the folder's entries; on Linux, where the system
// reports every change to a folder on a local disk, not even those while it
// reports none. A caller that follows the folder is given only what changed.

#include "invoice/saved_invoice.h"

#include <QString>
#include <vector>

#include <functional>
#include <memory>
#include <optional>

inline constexpr char saved_invoice_index_file[] = ".tillory_index";
// The JSON index of earlier versions, removed when the new one is written.
inline constexpr char old_saved_invoice_index_file[] = ".tillory_index.json";

// Reads one saved invoice file of the folder by its name: the columns, a
// record marked unreadable, or nothing for a file that holds no invoice.
using ReadSavedInvoice = std::function<std::optional<SavedInvoice>(const QString& file_name)>;

// One invoice listed before and not now, or now and not before, or both (a
// file changed).
struct SavedInvoiceChange {
    std::optional<SavedInvoice> before, after;
};

// What a listing gives: the folder's generation (a number that changes with
// every change found, never the same in two states), and either the whole list
// or, for a caller that holds an earlier generation, only what changed since.
struct IndexedInvoices {
    quint64 generation = 0; // 0: nothing listed (the application ends)
    std::optional<std::vector<SavedInvoice>> whole; // in no particular order
    std::vector<SavedInvoiceChange> changes;                // when `whole` is not given
};

// The saved invoices of `folder` (invoice_*.json), each as `read` gives it or
// as the index kept it; the changes since generation `since` when this run
// still knows them, else the whole list (always for `since` 0). Safe from any
// thread. Nothing once the application ends: a walk under way stops then,
// so that the end never waits for it.
IndexedInvoices indexed_saved_invoices(const QString& folder, const ReadSavedInvoice& read, quint64 since = 0);

// While the first listing of `folder` in this run reads every file, having no
// index to trust (on another thread): how many invoices it knows so far and
// how many files it looks at (once it has found them all; 0 before) and,
// when the invoices known are at least `at_least`, those in `rows`, in no
// particular order, for a list shown before it ends; nothing otherwise.
struct ListingSoFar {
    size_t known = 0;
    size_t files = 0;
};
std::optional<ListingSoFar> saved_invoices_so_far(const QString& folder, std::vector<SavedInvoice>* rows = nullptr,
                                                  size_t at_least = 0);

// Stops the listings while `meanwhile` runs: called as an application ends,
// to wait for what runs on other threads without waiting for a listing.
void end_saved_invoice_listings(const std::function<void()>& meanwhile);

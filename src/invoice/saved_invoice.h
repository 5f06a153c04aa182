#pragma once
// One saved invoice as a list shows it: shared by the listing and the folder's
// index, which keeps these values between listings.

#include "invoice/invoice.h"
#include "invoice/vat_grounds.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>
#include <optional>

// What the period's report needs of a document beyond the list's columns:
// its VAT by rate and by each ground of 0 % (tax_grounds), and the advance
// invoices a final invoice deducts.
struct ReportFigures {
    std::vector<TaxGroup> tax;
    QStringList advances_deducted;
};

struct SavedInvoice {
    QString path;      // the file, in the folder listed
    QString file_name; // invoice_<number>.json
    // A file that cannot be read (damaged, not UTF-8, no JSON) is listed with
    // the reason and nothing else.
    bool readable = true;
    QString problem;
    QString number;
    QDate invoice_date;        // invalid when not stored as yyyy-MM-dd
    QString invoice_date_text; // as stored
    QString client;
    std::optional<double> total; // the printed total of its lines, in its currency
    QString currency;
    DocumentKind kind = DocumentKind::Proforma;
    QString based_on;
    QDate due_date; // invalid when not stored as yyyy-MM-dd
    double paid = 0;             // the payments recorded
    std::optional<double> due;   // what is still due: total less advances and payments
    // For the period's report (none when the document has none); shared by
    // the copies a listing hands out, which copy the whole list.
    std::shared_ptr<const ReportFigures> figures;
    // An issued record's seal (record_seal.h): none (saved before seals), or
    // one that fits its content as it is now, or no longer fits it.
    enum class Seal : unsigned char { None, Fits, Broken };
    Seal seal = Seal::None;
    QString seal_hash, previous_seal; // as the record holds them
};

// Room for a list of `count` saved invoices and those a run adds: growing a
// list of thousands costs as much as all the changes made to it.
inline std::size_t room_for_saved_invoices(std::size_t count) { return count + count / 8 + 64; }

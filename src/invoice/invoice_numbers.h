#pragma once
// Invoice numbers made from a pattern: {YYYY} the year of the invoice date,
// {YY} its last two digits, {MM} its month, {NNN} a running number of at least
// as many digits as there are N ({N} to any length); anything else is literal
// text. The running number starts again at 1 whenever the year or month that
// the pattern shows changes.

#include "invoice/document_kind.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>


class InvoiceNumberPattern {
public:
    // An empty pattern is the default one; a pattern without a running number
    // gets "-{NNN}" at its end, since it could give only one number a period.
    explicit InvoiceNumberPattern(const QString& pattern = default_invoice_number_pattern);

    // The number for `date` with running number `running`.
    QString number(const QDate& date, std::uint64_t running) const;
    // The running number of `number` when it fits the pattern for the year (and
    // month) of `date`; nothing otherwise.
    std::optional<std::uint64_t> running_number(const QString& number, const QDate& date) const;
    // Whether every number of the pattern, up to a running number of nine digits
    // (more when the pattern asks for more), is a file name of its own: a longer
    // one would be cut, and all its numbers would share one file.
    bool fits_file_name() const;

    // The literal text around the running number, with the date filled in.
    QString before(const QDate& date) const;
    QString after(const QDate& date) const;
    // running_number with `head` and `tail` the texts before and after for the date.
    std::optional<std::uint64_t> running_between(const QString& number, const QString& head,
                                                 const QString& tail) const;

private:

    QString pattern; // as used, after the two rules above
    int running_at = 0;   // where the first {N...} starts in `pattern`
    int running_size = 0; // its length, braces included
    int digits = 3;       // the least number of digits it is written with
};

// The next free number for an invoice dated `invoice_date`: one more than the
// greatest running number among `saved` (the numbers of the saved invoices)
// that fit the pattern for that date, 1 when none does; a number that is
// saved already, or whose file name (invoice_<number>.json, as
// saved_invoice_file_name gives it) is among `file_names`, is passed over.
// The search ends after as many tries as there are names taken: empty when
// every number tried was taken (a pattern whose numbers share a file name).
QString next_invoice_number(const QString& pattern, const QDate& invoice_date, const QStringList& saved,
                            const QStringList& file_names = {});

// The file names that saved invoices take, case folded: those that their
// numbers clean to (saved_invoice_file_name) and the files' own. Made without
// building each name, and asked without going through them; kept up to date
// one invoice at a time as a folder changes.
class TakenNames {
public:
    TakenNames(const QStringList& saved, const QStringList& file_names);
    bool contains(const QString& folded_name) const;
    // How many different names are taken.
    size_t size() const { return distinct; }
    // The numbers of the invoices that read.
    const QStringList& numbers() const { return saved; }
    // One saved invoice more or less: its file name, and its number when it
    // reads as an invoice.
    void add(const QString& file_name, bool has_number, const QString& number);
    void remove(const QString& file_name, bool has_number, const QString& number);

private:
    void add_hash(quint64 hash);
    void remove_hash(quint64 hash);

    QStringList saved, names;
    std::vector<quint64> hashes; // of the names, sorted, once for every invoice that takes it
    size_t distinct = 0;
};

// The same search with the names taken worked out beforehand.
QString next_invoice_number(const QString& pattern, const QDate& invoice_date, const QStringList& saved,
                            const TakenNames& taken);

// The greatest running number among `saved` that fits `numbers` for the text
// before and after it (InvoiceNumberPattern::before and after for a date); 0
// when none does.
std::uint64_t greatest_running_number(const InvoiceNumberPattern& numbers, const QString& head, const QString& tail,
                                      const QStringList& saved);
// The search from one more than `greatest`, the greatest running number of the
// saved invoices for the date, kept by a caller that follows a folder.
QString next_invoice_number(const QString& pattern, const QDate& invoice_date, std::uint64_t greatest,
                            const TakenNames& taken);

/*
 * Works out how each saved document stands and what is still asked for it. standings goes over the
 * list three times: it first gathers what the documents name in based_on, then judges each
 * document by its own amounts and what was gathered, and last gives the reminders their invoice's
 * status. Its result runs parallel to the list, which owed_per_currency relies on when it sums by
 * position. Amounts become whole minor units before they are added, so the sums are exact.
 */
#include "invoice/ledger.h"

#include "invoice/invoice_totals.h"

#include <QHash>

#include <optional>

namespace {

// An absent amount counts as 0. The places come from the document's own currency, so 12.5 is 1250
// in EUR and 13 in JPY.
long long minor_of(std::optional<double> amount, const QString& currency)
{
    return amount ? to_minor(*amount, money_places(currency)) : 0;
}

bool owes(DocumentKind kind) { return kind == DocumentKind::Invoice || kind == DocumentKind::AdvanceInvoice; }

} // namespace

std::vector<Standing> standings(const std::vector<SavedInvoice>& saved, const QDate& today)
{
    // What names each number: the credit notes' totals, the invoices made from a proforma.
    QHash<QString, long long> credited;
    QHash<QString, QStringList> invoiced;
    QHash<QString, const SavedInvoice*> last_reminder;
    QHash<QString, int> reminders;
    for (const SavedInvoice& d : saved) {
        if (!d.readable || d.based_on.isEmpty())
            continue;
        if (d.kind == DocumentKind::CreditNote) {
            // The sum is taken off the invoice's due below, so a credit note's total counts here
            // as a positive amount; several notes for one invoice add up.
            credited[d.based_on] += minor_of(d.total, d.currency);
        } else if (d.kind == DocumentKind::Invoice || d.kind == DocumentKind::Proforma) {
            invoiced[d.based_on] << d.number; // a quote's proforma too
        } else if (d.kind == DocumentKind::Reminder) {
            ++reminders[d.based_on];
            // A reference into the hash, so assigning to it stores the reminder; a new key starts
            // as null. The pointers lead into `saved` and hold only while it is unchanged.
            const SavedInvoice*& last = last_reminder[d.based_on];
            // The later date wins, and on the same date the greater number, whatever the order of
            // the list.
            if (!last || last->invoice_date < d.invoice_date
                || (last->invoice_date == d.invoice_date && last->number < d.number))
                last = &d;
        }
    }
    QHash<QString, size_t> position; // an invoice's place, for its reminders' standing
    if (!reminders.isEmpty())
        for (size_t i = 0; i < saved.size(); ++i)
            if (saved[i].readable && owes(saved[i].kind))
                position.insert(saved[i].number, i);
    std::vector<Standing> result;
    result.reserve(saved.size());
    for (const SavedInvoice& d : saved) {
        Standing s;
        if (!d.readable) {
            // An unreadable document still takes its place, so that result[i] stays the standing
            // of saved[i].
            result.push_back(s);
            continue;
        }
        switch (d.kind) {
        case DocumentKind::Reminder:
            s.reminds = d.based_on; // its status follows its invoice's, below
            // Stays Overdue when the invoice it names is not found in the list.
            s.status = PaymentStatus::Overdue;
            break;
        case DocumentKind::Proforma:
        case DocumentKind::Quote:
            s.invoiced_as = invoiced.value(d.number);
            s.status = s.invoiced_as.isEmpty() ? PaymentStatus::Offered : PaymentStatus::Invoiced;
            break;
        case DocumentKind::CreditNote:
            s.credits = d.based_on;
            s.status = PaymentStatus::Credit;
            break;
        case DocumentKind::Invoice:
        case DocumentKind::AdvanceInvoice: {
            s.owes = true;
            s.credited = credited.value(d.number);
            s.reminders = reminders.value(d.number);
            if (const SavedInvoice* last = last_reminder.value(d.number)) {
                s.last_reminder = last->number;
                s.reminded_on = last->invoice_date;
            }
            const long long paid = minor_of(d.paid, d.currency);
            // d.due is the total less the advances deducted and the payments.
            s.due = minor_of(d.due, d.currency) - s.credited;
            // What was payable before payments and credit notes. With 1000.00 payable, 200.00 paid
            // and 800.00 credited, due is 0 but 800.00 is less than 1000.00, so the invoice is
            // judged by payment_status below; only credit notes that cover the whole payable make
            // it Credited.
            const long long payable = s.due + paid + s.credited;
            if (s.due <= 0 && s.credited > 0 && s.credited >= payable)
                s.status = PaymentStatus::Credited;
            else {
                DocumentMoney money;
                money.paid = paid + s.credited;
                money.due = s.due;
                s.status = payment_status(money, d.due_date, today);
            }
            break;
        }
        }
        result.push_back(s);
    }
    // Needs the finished results, since a reminder may come before its invoice in the list.
    for (size_t i = 0; i < saved.size(); ++i)
        if (!result[i].reminds.isEmpty())
            if (const auto invoice = position.constFind(result[i].reminds); invoice != position.constEnd())
                result[i].status = result[*invoice].status;
    return result;
}

QMap<QString, long long> owed_per_currency(const std::vector<SavedInvoice>& saved,
                                           const std::vector<Standing>& standing, const std::vector<int>& shown)
{
    QMap<QString, long long> owed;
    for (int i : shown) {
        const Standing& s = standing[static_cast<size_t>(i)];
        // A due below 0 counts too: 100.00 asked by one invoice and 20.00 paid beyond another
        // leave 80.00.
        if (s.owes)
            owed[saved[static_cast<size_t>(i)].currency] += s.due;
    }
    for (auto it = owed.begin(); it != owed.end();)
        it = it.value() == 0 ? owed.erase(it) : std::next(it);
    return owed;
}

std::optional<Standing> standing_of(const QString& number, const std::vector<SavedInvoice>& saved,
                                    const QDate& today)
{
    // The whole list is judged for one document, since the documents that name it may stand
    // anywhere in it. When a number occurs twice, the first readable entry answers.
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i].readable && saved[i].number == number)
            return standings(saved, today)[i];
    return std::nullopt;
}

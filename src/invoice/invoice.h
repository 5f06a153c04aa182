#pragma once
// The invoice as one value, from the editor to its two files and its printed
// page: the header, the buyer, the lines, the currency and the format. The
// lines' rules (reading, limits) are in invoice_items, the money in
// invoice_totals, the files in invoice_files, the page in proforma_classic.

#include <QDate>
#include <QString>

#include <vector>

// One line of an invoice, its numbers already read and held to the item
// dialog's limits.
struct InvoiceLine {
    QString name;
    QString description;
    double quantity = 0; // up to three decimals (1.5 hours, 0.75 kg)
    double price = 0;
    double discount = 0; // percent of quantity × price
    double tax = 8; // percent of the amount after discount
    // The line's total as printed, in the invoice's currency (invoice_totals);
    // derived: the writers work it out again from the numbers above.
    double total = 0;

    bool operator==(const InvoiceLine& other) const;
    bool operator!=(const InvoiceLine& other) const { return !(*this == other); }
};

// A seller or a buyer: what the page shows of them. The seller fills it from
// the company details, a buyer from the client record.
struct Party {
    QString name; // a buyer's: the client display text
    QString address;
    QString city;
    QString zip_code;
    QString country;
    QString phone;
    QString email;
    QString tax_id; // a buyer's: the client's pib
    QString registration_number; // a buyer's: maticni_broj
    QString bank_account;
    QString swift;
};

struct Invoice {
    QString number; // as typed
    QDate invoice_date;
    QDate transaction_date;
    QDate due_date;
    QString client; // the client display text chosen, empty without clients
    QString swift; // what the SWIFT box shows
    Party buyer; // the chosen client, looked up in the register
    std::vector<InvoiceLine> lines;
    QString legal_clauses;
    QString notes;
    QString currency = QStringLiteral("USD");
    QString format = QStringLiteral("Universal");
    QString document_language; // the printed page's language; empty: the interface's

    // A fresh invoice: no number, today's dates, due in 30 days.
    static Invoice blank(const QDate& today);
};

#pragma once
// The invoice as one value, from the editor to its two files and its printed
// page: the header, the buyer, the lines, the currency and the format. The
// lines' rules (reading, limits) are in invoice_items, the money in
// invoice_totals, the files in invoice_files, the page in proforma_classic.

#include <QDate>
#include <QString>

#include <utility>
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
    // For e-invoices: the unit as shown ("kom", "h") and its UN/ECE Rec. 20 code
    // (C62 piece, HUR hour); the VAT category (S, Z, E, AE, O; empty: S above
    // 0 %) and, where the category needs one, why no VAT is charged.
    QString unit;
    QString unit_code;
    QString vat_category;
    QString exemption_reason;
    QString exemption_code;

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
    QString country_code; // ISO 3166 alpha-2 ("DE", "RS")
    QString buyer_reference; // a buyer's reference for e-invoices (a Leitweg-ID)
    QString contact_name; // the contact person: the seller's, or the person at a buyer's company
    QString place_of_issue; // a seller's: printed beside the invoice date when set
    QString legal_name; // a buyer's: its company, or the person's name when there is none
    QString public_funds_id; // a Serbian public-sector buyer's JBKJS (five digits)
    QString tax_number; // a seller's national tax number beside its VAT ID (a German Steuernummer)
};

// How a document's VAT is rounded: each rate's VAT is the rate applied to the
// rate's net sum, rounded once (EN 16931 BR-CO-17, and how most European
// bookkeeping computes it); records issued before this rule summed each line's
// rounded VAT, and keep the figures they were issued with.
enum class TaxRounding { PerRate, PerLine };

// What a document is: a proforma asks for payment and counts for no tax; the
// others are issued documents, numbered in series of their own, never changed
// once saved.
// A payment reminder names an overdue invoice and asks it again, by a new
// deadline; it is no tax document.
// A quote offers a sale before it is made: never owed, no tax document.
enum class DocumentKind { Proforma, Invoice, AdvanceInvoice, CreditNote, Reminder, Quote };

// A payment received against a document.
struct Payment {
    QDate date;
    double amount = 0; // in the document's currency
    QString note;

    bool operator==(const Payment& other) const
    {
        return date == other.date && amount == other.amount && note == other.note;
    }
};

// One VAT breakdown of an advance invoice: its net amount and VAT at one
// category and rate, in the document's currency.
struct AdvancePart {
    QString category; // as vat_category gives it: S above 0 %, else the ground chosen or empty
    double rate = 0;
    double base = 0;
    double tax = 0;

    bool operator==(const AdvancePart& other) const
    {
        return category == other.category && rate == other.rate && base == other.base && tax == other.tax;
    }
};

// An advance invoice a final invoice deducts: what was received before delivery.
struct AdvanceDeduction {
    QString number;
    QDate date;
    double amount = 0; // the advance invoice's total, VAT included
    // Its net amount and VAT by category and rate, which the final invoice
    // deducts; empty in records saved before they were kept.
    std::vector<AdvancePart> parts;

    bool operator==(const AdvanceDeduction& other) const
    {
        return number == other.number && date == other.date && amount == other.amount && parts == other.parts;
    }
};

// What a payment reminder states of the invoice it names (based_on), as it
// stood the day the reminder was written: it prints the same ever after.
struct ReminderFacts {
    int level = 0;           // 1: the invoice's first reminder
    QDate invoice_due_date;  // the invoice's own due date
    double invoice_total = 0; // what the invoice asked (less its advance invoices)
    double paid = 0;         // received against it (payments, credit notes)
    double due = 0;          // still due that day

    bool operator==(const ReminderFacts& other) const
    {
        return level == other.level && invoice_due_date == other.invoice_due_date
               && invoice_total == other.invoice_total && paid == other.paid && due == other.due;
    }
};

// A party's record as it was when a document was saved: the company block's
// or the client record's keys and texts, in their order.
using PartyRecord = std::vector<std::pair<QString, QString>>;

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
    // The format is the saved record's own, not the Settings' of the day: kept
    // with the document in progress, and Settings' changes leave it alone.
    bool format_of_record = false;
    QString document_language; // the printed page's language; empty: the interface's
    DocumentKind kind = DocumentKind::Proforma;
    QString based_on; // the number of the document this one was made from
    QDate based_on_date; // that document's date (a credit note names it)
    // That document's kind where it is a quote (a proforma or an invoice made
    // from one); otherwise what the kind made implies.
    bool based_on_quote = false;
    PartyRecord seller_record; // as saved; empty until then
    PartyRecord buyer_record;
    std::vector<Payment> payments;
    std::vector<AdvanceDeduction> advances; // a final invoice's advance invoices
    ReminderFacts reminder; // a payment reminder's
    TaxRounding tax_rounding = TaxRounding::PerRate;
    // A credit note's: why the invoice it names is corrected (returned goods, a
    // price agreed lower), printed as its own line.
    QString correction_reason;

    // A fresh invoice: no number, today's dates, due in 30 days.
    static Invoice blank(const QDate& today);
};

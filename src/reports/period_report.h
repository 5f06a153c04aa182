#pragma once
// The report of a period (a month, a quarter, a year, any dates), per
// currency, from the saved documents as the list and its index hold them: the
// documents of each kind dated in the period; the tax documents' net, VAT per
// rate and per ground of 0 %, and gross, a final invoice counted without the
// advance invoices it deducts (they counted when issued) and a credit note
// against them; what of them was paid and is still owed (the books' one rule,
// ledger); the revenue per client; and the open items at the period's end by
// how long they are past due.

#include "invoice/document_kind.h"
#include "invoice/invoice.h"
#include "invoice/saved_invoice.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

// One row of the VAT: a rate (category S), or a ground of 0 % (Z, E, AE, K,
// O with its reason and code).
struct ReportTaxRow {
    QString category;
    double rate = 0;
    QString reason;
    QString reason_code;
    long long base = 0; // minor units
    long long tax = 0;
};

struct ClientRevenue {
    QString client;
    long long net = 0;
};

// Open items by days past their due date at the period's end (today for a
// period not yet ended): 0–30 (not yet due included), 31–60, 61–90, over 90.
inline constexpr int age_brackets = 4;

struct CurrencyReport {
    QString currency;
    int places = 2;
    std::array<int, std::size(document_kinds)> documents{}; // by DocumentKind
    long long net = 0, tax = 0, gross = 0;
    long long paid = 0;  // of the tax documents of the period
    long long owed = 0;  // what they still ask, today
    std::vector<ReportTaxRow> taxes;    // the rates ascending, then the grounds of 0 % by category
    std::vector<ClientRevenue> clients; // the greatest revenue first
    std::array<long long, age_brackets> open{}; // what the open items still ask
    std::array<int, age_brackets> open_count{};
};

// One document of the period, as the journal lists it.
struct JournalRow {
    QDate date;
    QString number;
    DocumentKind kind = DocumentKind::Proforma;
    QString client;
    QString currency;
    int places = 2;
    long long net = 0, tax = 0, gross = 0; // a final invoice's less what it deducts; a tax document's only
    long long paid = 0, owed = 0;
    QDate due_date;
    QString file_name;
};

struct PeriodReport {
    QDate from, to;
    std::vector<CurrencyReport> currencies; // by code
    std::vector<JournalRow> journal;        // by date, then number
};

// The report of the documents in `saved` dated from `from` to `to` (both
// included), their standing as of `today`.
PeriodReport period_report(const std::vector<SavedInvoice>& saved, const QDate& from, const QDate& to,
                           const QDate& today);

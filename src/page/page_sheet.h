#pragma once
// What the blocks of an issued document's page read: the document, its seller,
// its money, and its numbers and dates in the style of the document's language.

#include "core/decimal.h"
#include "invoice/document_money.h"
#include "invoice/invoice.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "locale/currency_helpers.h"
#include "locale/date_display.h"
#include "page/proforma_blocks.h"
#include "pdf/pdf_layout.h"

#include <QHash>
#include <QString>

#include <functional>

#include <cmath>
#include <cstring>
#include <utility>

namespace proforma {

// Numbers in the style of the document's locale.
struct Numbers {
    QString locale;
    QString currency;
    int places = 2;

    QString decimal(double value, int decimals) const
    {
        return format_decimal_text(QString::fromStdString(decimal::fixed_half_even(value, decimals)), locale);
    }
    QString money(const Money& amount) const { return format_decimal_text(amount.fixed(), locale) + ' ' + currency; }
    // A unit price keeps its cents even in a currency without a minor unit.
    QString price(double value) const
    {
        const int decimals = places == 0 && value != std::floor(value) ? 2 : places;
        return decimal(value, decimals) + ' ' + currency;
    }
    QString percent(double value) const
    {
        return format_percent_text(QString::fromStdString(decimal::fixed_half_even(value, 1)), locale);
    }
    // A tax rate as a bookkeeper names it: 19, 7,7 (no trailing zeros).
    QString rate(double value) const
    {
        QString plain = QString::fromStdString(decimal::fixed_half_even(value, 2));
        while (plain.contains('.') && (plain.endsWith('0') || plain.endsWith('.')))
            plain.chop(1);
        return format_decimal_text(plain, locale);
    }

    QString quantity(double value) const { return format_decimal_text(quantity_text(value), locale); }
    // The quantity and the line's unit beside it: "12 kg", "1,5 Std."; `sign`
    // -1 takes it back ("-12 kg").
    QString quantity_of(const InvoiceLine& line, int sign = 1) const
    {
        const QString number = kept('q', sign * line.quantity, [this](double v) { return quantity(v); });
        const QString unit = line.unit.trimmed();
        return unit.isEmpty() ? number : number + ' ' + unit;
    }

    // A text made once per value: a long invoice repeats its quantities,
    // prices, rates and amounts line after line.
    template <typename Make>
    QString kept(char kind, quint64 value, Make make) const
    {
        const auto key = std::make_pair(kind, value);
        const auto known = memo.constFind(key);
        if (known != memo.constEnd())
            return *known;
        return *memo.insert(key, make());
    }
    template <typename Make>
    QString kept(char kind, double value, Make make) const
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits); // -0.0 apart from 0.0
        return kept(kind, bits, [&] { return make(value); });
    }
    mutable QHash<std::pair<char, quint64>, QString> memo;
};

// Whether a credit note's page in `language` writes what it corrects
// negative: a German Rechnungskorrektur or Stornorechnung takes the invoice's
// amounts back with a minus, as a Spanish factura rectificativa by
// differences states them (art. 15 RD 1619/2012); a Serbian knjižno
// odobrenje, a British or American credit note and a Chinese 贷项通知单 state
// the amount credited as it is.
inline bool credit_prints_negative(const QString& language)
{
    return language == QLatin1String("de") || language == QLatin1String("es");
}

struct Sheet {
    pdf::Document& doc;
    const Translate& tr;
    const Invoice& invoice;
    const Party& seller;
    const DocumentMoney& owed; // what is deducted, paid and still due
    const MoneyTotals& money;
    const Numbers& numbers;
    QString language;
    size_t lines_shown; // the invoice's first lines, or all of them
    // Told as each item row is made, so that a long print can say how far it got.
    std::function<void()> row_made = {};

    QString t(const char* key) const { return text_of_key(tr, key); }
    QString date(const QDate& d) const { return document_date(d, language, seller.country_code); }
    // A correction printed as its country reads one (credit_prints_negative).
    bool negative() const { return invoice.kind == DocumentKind::CreditNote && credit_prints_negative(language); }
    QString amount(long long minor) const
    {
        const long long shown = negative() ? -minor : minor;
        return numbers.kept('a', quint64(shown), [this, shown] { return numbers.money(money.money(shown)); });
    }
    QString quantity_of(const InvoiceLine& line) const { return numbers.quantity_of(line, negative() ? -1 : 1); }
};

} // namespace proforma

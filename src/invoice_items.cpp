/*
 * Reads loosely typed item values as numbers, builds checked item records and works out line
 * amounts and invoice totals. The JSON overloads of the parsers sort a value by type and pass
 * texts on to the text overloads. validate_item_data clamps and rounds what it stores, while
 * line_amounts and sum_lines do neither. editor_totals and saved_invoice_totals share one loop, so
 * the same lines give the same sums in both.
 */
#include "invoice_items.h"

#include "currency_helpers.h"
#include "decimal.h"
#include "logger.h"
#include "record_values.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

void warn_unreadable(const QString& cleaned, const QString& fallback)
{
    print_line(QString("Warning: could not read \"%1\" as a number, using the default %2")
                   .arg(cleaned, fallback)
                   .toStdString());
}

QString fallback_text(double value) { return QString::fromStdString(json::write(json::Value(value), 0)); }

// Plain decimal notation only: no infinity, not-a-number or digit separators.
bool read_decimal(const QString& text, double& out)
{
    static const QRegularExpression plain(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    if (!plain.match(text).hasMatch())
        return false;
    bool ok = false;
    out = text.toDouble(&ok);
    // "1e999" fits the pattern but is too large for a double, so it is refused here.
    return ok && std::isfinite(out);
}

// Casting a double outside the range of long long is undefined, so the bounds sit a little inside
// it. Not-a-number passes both tests; the caller must rule it out first.
long long saturate(double value)
{
    if (value >= 9.2e18)
        return LLONG_MAX;
    if (value <= -9.2e18)
        return LLONG_MIN;
    return static_cast<long long>(value); // truncates toward zero
}

} // namespace

double safe_parse_float(const QString& text, double fallback)
{
    if (text.isEmpty())
        return fallback;
    QString cleaned = text;
    // Marks go before the trim, so the space left by "100 RSD" goes too. A lone mark leaves
    // nothing and ends in the fallback with a warning.
    cleaned.remove(QStringLiteral("€"));
    for (const char* mark : {"$", "RSD", "USD", "EUR"})
        cleaned.remove(QLatin1String(mark));
    cleaned = cleaned.trimmed();
    // With both signs present the dot groups thousands and the comma is the decimal sign:
    // "1.234,56" becomes 1234.56.
    if (cleaned.contains(',') && cleaned.contains('.')) {
        cleaned.remove('.');
        cleaned.replace(',', '.');
    } else if (cleaned.contains(',')) {
        const QStringList pieces = cleaned.split(',');
        // A single comma with at most two characters after it is a decimal sign, so "12,5" is
        // 12.5; otherwise commas group digits, so "1,234" is 1234.
        if (pieces.size() == 2 && pieces[1].size() <= 2)
            cleaned.replace(',', '.');
        else
            cleaned.remove(',');
    }
    double value = 0;
    if (read_decimal(cleaned, value))
        return value;
    warn_unreadable(cleaned, fallback_text(fallback));
    return fallback;
}

double safe_parse_float(const json::Value* value, double fallback)
{
    if (!value || value->IsNull())
        return fallback;
    if (value->IsNumber())
        return value->GetDouble();
    if (value->IsString())
        return safe_parse_float(record_text(value), fallback);
    warn_unreadable(record_text(value), fallback_text(fallback));
    return fallback;
}

long long safe_parse_int(const QString& text, long long fallback)
{
    if (text.isEmpty())
        return fallback;
    QString cleaned;
    // Drops whatever is not a digit or minus, so "1 000 pcs" gives 1000. A text with neither takes
    // the fallback without a warning.
    for (const QChar c : text)
        if ((c >= '0' && c <= '9') || c == '-')
            cleaned += c;
    if (cleaned.isEmpty())
        return fallback;
    static const QRegularExpression whole(R"(^-?\d+$)");
    if (!whole.match(cleaned).hasMatch()) {
        warn_unreadable(cleaned, QString::number(fallback));
        return fallback;
    }
    bool ok = false;
    const long long value = cleaned.toLongLong(&ok);
    if (ok)
        return value;
    // The shape was checked above, so what fails here is overflow: a row of twenty nines gives
    // LLONG_MAX.
    return cleaned.startsWith('-') ? LLONG_MIN : LLONG_MAX; // too many digits
}

long long safe_parse_int(double value, long long fallback)
{
    if (!std::isfinite(value)) {
        warn_unreadable(fallback_text(value), QString::number(fallback));
        return fallback;
    }
    return saturate(value);
}

long long safe_parse_int(const json::Value* value, long long fallback)
{
    if (!value || value->IsNull())
        return fallback;
    // Asked before the double path so that whole numbers above 2^53 stay exact.
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsNumber())
        return safe_parse_int(value->GetDouble(), fallback);
    if (value->IsString())
        return safe_parse_int(record_text(value), fallback);
    warn_unreadable(record_text(value), QString::number(fallback));
    return fallback;
}

// Tax falls on the discounted amount: 2 at 50 with 10 percent off and 20 percent tax is 100, then
// 90, then 108.
double entry_line_total(double quantity, double price, double discount, double tax)
{
    const double subtotal = quantity * price;
    const double after_discount = subtotal - subtotal * discount / 100;
    return after_discount + after_discount * tax / 100;
}

// On false, out is left as it was. The record's members live in alloc, which must outlast it.
bool validate_item_data(const json::Value& raw, json::Allocator& alloc, json::Value& out)
{
    using namespace item_limits;
    if (!raw.IsObject() || raw.ObjectEmpty())
        return false;
    const QString name = record_text(json::member(raw, "name")).trimmed();
    if (name.isEmpty()) {
        print_line("Warning: Item name is empty");
        return false;
    }
    const long long quantity =
        std::clamp<long long>(safe_parse_int(json::member(raw, "quantity"), 1), min_quantity, max_quantity);
    const double price = std::clamp(safe_parse_float(json::member(raw, "price"), 0.0), 0.0, max_price);
    const double discount = std::clamp(safe_parse_float(json::member(raw, "discount"), 0.0), 0.0, max_percent);
    const double tax = std::clamp(safe_parse_float(json::member(raw, "tax"), 0.0), 0.0, max_percent);
    // Uses the values before rounding: 3 at 1.004 is 3.012, stored as 3.01 beside a price of 1.00.
    const double total = entry_line_total(static_cast<double>(quantity), price, discount, tax);
    const QString description = cut_text(record_text(json::member(raw, "description")).trimmed(), max_description);

    json::Value record(rapidjson::kObjectType);
    record.AddMember("name", json::string(name.toStdString(), alloc), alloc);
    record.AddMember("description", json::string(description.toStdString(), alloc), alloc);
    record.AddMember("quantity", json::Value(static_cast<int64_t>(quantity)), alloc);
    record.AddMember("price", json::Value(decimal::round_half_even(price, 2)), alloc);
    record.AddMember("discount", json::Value(decimal::round_half_even(discount, 1)), alloc);
    record.AddMember("tax", json::Value(decimal::round_half_even(tax, 1)), alloc);
    record.AddMember("total", json::Value(decimal::round_half_even(total, 2)), alloc);
    out = std::move(record);
    return true;
}

// A missing quantity counts as 0 and a missing tax as 8 percent, unlike in validate_item_data.
// Three at 10 with 5 percent off and no tax stored give 28.5, tax 2.28 and total 30.78.
LineAmounts line_amounts(const json::Value& item)
{
    const double q = static_cast<double>(safe_parse_int(json::member(item, "quantity"), 0));
    const double p = safe_parse_float(json::member(item, "price"), 0.0);
    const double d = safe_parse_float(json::member(item, "discount"), 0.0) / 100;
    const double t = safe_parse_float(json::member(item, "tax"), 8.0) / 100;
    const double amount = q * p;
    LineAmounts line;
    line.after_discount = amount - amount * d;
    line.tax = line.after_discount * t;
    line.total = line.after_discount + line.tax;
    return line;
}

namespace {
// Items may be const or not, so one loop serves both the caller that changes lines and the one
// that does not.
template <typename Items, typename EachLine>
InvoiceTotals sum_lines(Items& items, EachLine each_line)
{
    InvoiceTotals totals;
    if (!items.IsArray())
        return totals;
    int position = 0;
    for (auto& item : items.GetArray()) {
        if (item.IsObject()) {
            const LineAmounts line = line_amounts(item);
            totals.subtotal += line.after_discount;
            totals.tax += line.tax;
            each_line(item, line);
        } else {
            print_line("Error calculating totals for item " + std::to_string(position) + ": not a record");
        }
        // Counts skipped entries too, so the printed position is the index in the array, from 0.
        ++position;
    }
    totals.total = totals.subtotal + totals.tax;
    return totals;
}
} // namespace

InvoiceTotals editor_totals(json::Value& items, json::Allocator& alloc)
{
    return sum_lines(items, [&alloc](json::Value& item, const LineAmounts& line) {
        // AddMember does not look for an existing key, so a present total is overwritten in place
        // to avoid a second one.
        const auto total = item.FindMember("total");
        if (total != item.MemberEnd())
            total->value.SetDouble(line.total);
        else
            item.AddMember("total", json::Value(line.total), alloc);
    });
}

InvoiceTotals saved_invoice_totals(const json::Value& items)
{
    return sum_lines(items, [](const json::Value&, const LineAmounts&) {});
}

QStringList item_row_texts(const json::Value& item, const QString& currency, const QString& locale)
{
    auto text = [&item](const char* key) { return record_text(json::member(item, key)); };
    auto percent = [&item](const char* key, double fallback) {
        return QString::fromStdString(decimal::fixed_half_even(safe_parse_float(json::member(item, key), fallback), 1))
               + '%';
    };
    auto amount = [&](const char* key) {
        return format_amount(safe_parse_float(json::member(item, key), 0.0), currency, locale);
    };
    const json::Value* quantity = json::member(item, "quantity");
    // The tax default matches line_amounts, so a row shows the rate its sum used. The total is
    // read, not worked out, so editor_totals must run first for it to be current.
    return {text("name"),
            text("description"),
            quantity ? record_text(quantity) : QStringLiteral("0"),
            amount("price"),
            percent("discount", 0.0),
            percent("tax", 8.0),
            amount("total")};
}

QString cut_text(const QString& text, int max_length)
{
    // Counts code points, not UTF-16 units, so a surrogate pair counts as one and is not split.
    const QVector<uint> points = text.toUcs4();
    if (points.size() <= max_length)
        return text;
    // The dots count towards the length: a limit of 10 keeps 7 characters. The lower bound matters
    // because fromUcs4 takes a negative count as a zero-terminated text.
    return QString::fromUcs4(points.constData(), std::max(0, max_length - 3)) + "...";
}

/*
 * Turns loosely typed or stored values into invoice lines held to the item limits, and turns lines
 * back into JSON records and table texts. Texts first go through the number readers, then through
 * clamping and rounding. Raw items take this path in line_from_raw_item, which refuses a nameless
 * one, while restore_line takes stored records and notes in a ReadChanges list what it had to
 * alter. Line totals are worked out only after the numbers are rounded, and line_records works
 * them out again for the whole list, so a total carried by a line is provisional until then.
 */
#include "invoice/invoice_items.h"

#include <QSet>

#include "locale/currency_helpers.h"
#include "core/decimal.h"
#include "invoice/invoice_totals.h"
#include "core/logger.h"
#include "json/record_values.h"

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
    // An exponent can fit the pattern and still overflow, as "1e999" does, so the result must be
    // finite too.
    return ok && std::isfinite(out);
}

// Casting a double outside the range of long long is undefined, so the limits are tested first,
// slightly inside the true ones (about 9.223e18). Not-a-number passes both tests, so callers must
// rule it out beforehand.
long long saturate(double value)
{
    if (value >= 9.2e18)
        return LLONG_MAX;
    if (value <= -9.2e18)
        return LLONG_MIN;
    return static_cast<long long>(value); // truncates toward zero
}

} // namespace

std::optional<double> read_number(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QStringLiteral("€"));
    for (const char* mark : {"$", "RSD", "USD", "EUR"})
        cleaned.remove(QLatin1String(mark));
    cleaned = cleaned.trimmed();
    // With both signs present the dots are taken as grouping and the comma as the decimal sign:
    // "1.234,56" becomes "1234,56", then 1234.56. The dots must go first, or the new decimal point
    // would be removed with them.
    if (cleaned.contains(',') && cleaned.contains('.')) {
        cleaned.remove('.');
        cleaned.replace(',', '.');
    } else if (cleaned.contains(',')) {
        // A lone comma is a decimal sign when at most two characters follow it, otherwise
        // grouping: "12,5" is 12.5, but "1,234" is 1234 and "1,234,567" is 1234567. A lone dot is
        // left alone, so "1.234" stays 1.234.
        const QStringList pieces = cleaned.split(',');
        if (pieces.size() == 2 && pieces[1].size() <= 2)
            cleaned.replace(',', '.');
        else
            cleaned.remove(',');
    }
    double value = 0;
    if (read_decimal(cleaned, value))
        return value;
    return std::nullopt;
}

double safe_parse_float(const QString& text, double fallback)
{
    if (text.isEmpty())
        return fallback;
    if (const std::optional<double> value = read_number(text))
        return *value;
    // read_number does not hand back its cleaned text, so the marks are removed again here, just
    // for the warning.
    QString cleaned = text;
    cleaned.remove(QStringLiteral("€"));
    for (const char* mark : {"$", "RSD", "USD", "EUR"})
        cleaned.remove(QLatin1String(mark));
    warn_unreadable(cleaned.trimmed(), fallback_text(fallback));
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
    // Everything but digits and "-" is dropped, so "12 pcs" gives 12. A text with neither gives
    // the fallback without a warning, while a misplaced sign, as in "1-2", fails the pattern below
    // and is warned about.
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
    // The pattern has already matched, so the conversion can fail only by overflow; the sign tells
    // which end to saturate to.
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
    // Integers are taken directly because going through double would lose digits above 2^53.
    // Fractions and larger unsigned values go on to the double overload, which truncates and
    // saturates.
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsNumber())
        return safe_parse_int(value->GetDouble(), fallback);
    if (value->IsString())
        return safe_parse_int(record_text(value), fallback);
    warn_unreadable(record_text(value), QString::number(fallback));
    return fallback;
}

namespace {

// A quantity is a number like any other ("2,5" is 2.5); a text that does not
// read as one keeps its digits ("12 pcs" is 12). Nothing when absent or null.
std::optional<double> quantity_of(const json::Value* value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    if (value->IsString()) {
        const QString text = record_text(value);
        if (const std::optional<double> number = read_number(text))
            return *number;
        // A text without digits gives 0 here, which held_quantity then turns into one unit.
        return static_cast<double>(safe_parse_int(text, 0));
    }
    return safe_parse_float(value, 0.0);
}

// Held to the limits and to three decimals; nothing or less is taken as one unit,
// as whole quantities always were.
double held_quantity(double quantity)
{
    using namespace item_limits;
    // Written as a negation so that not-a-number also becomes 1. A tiny positive quantity is not
    // caught here: 0.0004 is raised to the minimum, 0.001.
    if (!(quantity > 0))
        return 1;
    return decimal::round_half_even(std::clamp(quantity, min_quantity, max_quantity), quantity_decimals);
}

// The e-invoice's keys of a line, each a text kept only when given.
const char* const kLineCodes[] = {"unit", "unit_code", "vat_category", "exemption_reason", "exemption_code"};

// The fields must stand in the same order as kLineCodes, since the two are matched by index alone;
// a new code needs an entry in both and a higher count in the loops that use them. The pointer
// leads into `line` and is valid only as long as it is.
QString* line_code(InvoiceLine& line, int index)
{
    QString* fields[] = {&line.unit, &line.unit_code, &line.vat_category, &line.exemption_reason,
                         &line.exemption_code};
    return fields[index];
}

void read_line_codes(const json::Value& record, InvoiceLine& line)
{
    for (int i = 0; i < 5; ++i)
        *line_code(line, i) = record_text(json::member(record, kLineCodes[i])).trimmed();
}

} // namespace

InvoiceLine entry_line(double quantity, double price, double discount, double tax, const QString& currency)
{
    using namespace item_limits;
    InvoiceLine line;
    line.quantity = held_quantity(quantity);
    line.price = decimal::round_half_even(std::clamp(price, 0.0, max_price), 2);
    line.discount = decimal::round_half_even(std::clamp(discount, 0.0, max_percent), 1);
    line.tax = decimal::round_half_even(std::clamp(tax, 0.0, max_percent), 1);
    const int places = money_places(currency);
    // Worked out from the fields as already rounded, so the total agrees with the numbers shown: a
    // discount of 10.25 counts as 10.2, the tie going to the even digit.
    line.total = Money{line_money(line, places).total, places}.value();
    return line;
}

bool line_from_raw_item(const json::Value& raw, InvoiceLine& line, const QString& currency)
{
    using namespace item_limits;
    if (!raw.IsObject() || raw.ObjectEmpty())
        return false;
    const QString name = record_text(json::member(raw, "name")).trimmed();
    if (name.isEmpty()) {
        print_line("Warning: Item name is empty");
        return false;
    }
    // This assignment replaces the whole line, so name, description and codes must be set after
    // it; coming after the name check, it leaves the caller's line untouched on failure. An absent
    // quantity is 1 and an absent tax 0 here, whereas restore_line takes an absent tax as 8.
    line = entry_line(quantity_of(json::member(raw, "quantity")).value_or(1),
                      safe_parse_float(json::member(raw, "price"), 0.0),
                      safe_parse_float(json::member(raw, "discount"), 0.0),
                      safe_parse_float(json::member(raw, "tax"), 0.0), currency);
    line.name = name;
    line.description = cut_text(record_text(json::member(raw, "description")).trimmed(), max_description);
    read_line_codes(raw, line);
    return true;
}

bool validate_item_data(const json::Value& raw, json::Allocator& alloc, json::Value& out, const QString& currency)
{
    InvoiceLine line;
    if (!line_from_raw_item(raw, line, currency))
        return false;
    out = line_record(line, alloc);
    return true;
}

QString quantity_text(double quantity)
{
    // The text starts with its fixed decimals, and the point stops the erasing from reaching the
    // whole part: "2.500" becomes "2.5", and "10.000" becomes "10." and then "10".
    std::string text = decimal::round_half_away_text(quantity, item_limits::quantity_decimals);
    // Whole quantities as integers, others without trailing zeros.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return QString::fromStdString(text);
}

json::Value line_record(const InvoiceLine& line, json::Allocator& alloc)
{
    json::Value record(rapidjson::kObjectType);
    record.AddMember("name", json::string(line.name.toStdString(), alloc), alloc);
    record.AddMember("description", json::string(line.description.toStdString(), alloc), alloc);
    // A whole quantity stays an integer, as files have always held it.
    if (line.quantity == std::trunc(line.quantity) && std::fabs(line.quantity) < 9.0e15)
        record.AddMember("quantity", json::Value(static_cast<int64_t>(line.quantity)), alloc);
    else
        record.AddMember("quantity", json::Value(line.quantity), alloc);
    record.AddMember("price", json::Value(line.price), alloc);
    record.AddMember("discount", json::Value(line.discount), alloc);
    record.AddMember("tax", json::Value(line.tax), alloc);
    record.AddMember("total", json::Value(line.total), alloc);
    // Appended only when given, so lines without them are written as before.
    InvoiceLine codes = line;
    // line_code needs a line it may change, hence the copy above. The keys are referenced without
    // copying, which holds because kLineCodes are literals that outlive any document.
    for (int i = 0; i < 5; ++i)
        if (const QString& text = *line_code(codes, i); !text.isEmpty())
            record.AddMember(rapidjson::StringRef(kLineCodes[i]), json::string(text.toStdString(), alloc), alloc);
    return record;
}

bool same_lines(const std::vector<InvoiceLine>& a, const std::vector<InvoiceLine>& b)
{
    // Given both end iterators, lists of different length compare as unequal instead of reading
    // past the shorter one. Unit and e-invoice codes take no part in the comparison.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const InvoiceLine& x, const InvoiceLine& y) {
        return x.name == y.name && x.description == y.description && x.quantity == y.quantity
               && x.price == y.price && x.discount == y.discount && x.tax == y.tax;
    });
}

json::Value line_records(const std::vector<InvoiceLine>& lines, const QString& currency, json::Allocator& alloc,
                         TaxRounding rounding)
{
    // Totals are worked out over the whole list at once under `rounding`, and entry i belongs to
    // line i. Each line is copied before its total is set, so the caller's lines keep theirs.
    const MoneyTotals money = money_totals(lines, currency, rounding);
    json::Value records(rapidjson::kArrayType);
    records.Reserve(static_cast<rapidjson::SizeType>(lines.size()), alloc);
    for (size_t i = 0; i < lines.size(); ++i) {
        InvoiceLine line = lines[i];
        line.total = money.money(money.lines[i].total).value();
        records.PushBack(line_record(line, alloc), alloc);
    }
    return records;
}

namespace {

// A stored number and how it was read: `changed` when it was not a plain JSON
// number equal to what is kept.
struct StoredNumber {
    bool present = false;
    bool is_number = false;
    double value = 0;
};

// Whether `stored` is `held` with a binary tail, as earlier versions wrote some
// prices (46.300000000000004 for 46.3): the same figure, read without a change.
bool same_figure(double held, double stored)
{
    // The tolerance is relative above 1 and absolute below: about 0.00000005 for 46.3, and about
    // 0.001 at the highest price, still under a cent. So 46.304 read as 46.3 counts as a change.
    return held == stored || std::fabs(held - stored) <= 1e-9 * std::max(1.0, std::fabs(held));
}

// Null counts as absent. A text that reads perfectly well still has `is_number` false, so that the
// caller reports it as converted.
StoredNumber stored_number(const json::Value& line, const char* key, double fallback)
{
    const json::Value* value = json::member(line, key);
    if (!value || value->IsNull())
        return {false, false, fallback};
    if (value->IsNumber())
        return {true, true, value->GetDouble()};
    return {true, false, safe_parse_float(value, fallback)};
}

} // namespace

std::optional<InvoiceLine> restore_line(const json::Value& stored, int position, ReadChanges& changes)
{
    using namespace item_limits;
    // Positions count from 0, but the messages count lines from 1.
    const QString where = QString::number(position + 1);
    if (!stored.IsObject()) {
        changes << ReadChange{"read.line_not_record", {where}};
        return std::nullopt;
    }
    // A number kept is told as the reader's language writes numbers; a text as it is.
    auto note = [&](const char* key, const QString& kept, bool number = true) {
        // The last value is the index of the argument to be written as a number: 3 is `kept`, and
        // -1 means none.
        changes << ReadChange{number ? "read.line_read_as" : "read.line_text_read_as",
                              {where, QString::fromLatin1(key), record_text(json::member(stored, key)), kept},
                              number ? 3 : -1};
    };
    InvoiceLine line;
    // A `max_length` of 0 means no cut. A change is noted when trimming or cutting altered the
    // text, or when the value was of another type, even if its text came out the same.
    auto text = [&](const char* key, QString& out, int max_length) {
        const json::Value* value = json::member(stored, key);
        out = record_text(value);
        const QString kept = max_length > 0 ? cut_text(out.trimmed(), max_length) : out.trimmed();
        if ((value && !value->IsString() && !value->IsNull()) || kept != out)
            note(key, kept, false);
        out = kept;
    };
    text("name", line.name, 0);
    text("description", line.description, max_description);

    const json::Value* stored_quantity = json::member(stored, "quantity");
    if (const std::optional<double> quantity = quantity_of(stored_quantity)) {
        line.quantity = held_quantity(*quantity);
        // The pointer is not null here, since quantity_of gives a value only for a member that is
        // present. A text such as "2,5" is noted although it reads well, and so is a stored 0,
        // which becomes 1.
        if (!stored_quantity->IsNumber() || !same_figure(line.quantity, *quantity))
            note("quantity", quantity_text(line.quantity));
    } else {
        // A line without a quantity would count for nothing on the invoice.
        line.quantity = 1;
        changes << ReadChange{"read.line_no_quantity", {where, quantity_text(line.quantity)}, 1};
    }
    // An absent number takes its fallback without a note. A present one is clamped from 0 to
    // `high` and then rounded, and noted if that changed it or it was not a number: a discount of
    // 12.34 becomes 12.3, a price of -5 becomes 0.
    auto bounded = [&](const char* key, double fallback, double high, int places, double& out) {
        const StoredNumber number = stored_number(stored, key, fallback);
        out = number.value;
        if (!number.present)
            return;
        out = decimal::round_half_even(std::clamp(number.value, 0.0, high), places);
        if (!number.is_number || !same_figure(out, number.value))
            note(key, QString::fromStdString(decimal::fixed_half_even(out, places)));
    };
    bounded("price", 0, max_price, 2, line.price);
    bounded("discount", 0, max_percent, 1, line.discount);
    bounded("tax", 8, max_percent, 1, line.tax);
    // Taken as stored, with no limit, rounding or note, because line_records replaces it when the
    // lines are written.
    line.total = stored_number(stored, "total", 0).value;
    read_line_codes(stored, line);

    // A line has no place for other members, so they would be lost at the next write; each is
    // therefore reported. A new stored field must be added here too, or it is reported as left
    // out.
    static const QStringList known{"name",  "description", "quantity",     "price",           "discount",
                                   "tax",   "total",       "unit",         "unit_code",       "vat_category",
                                   "exemption_reason",     "exemption_code"};
    QSet<QString> seen;
    for (const auto& member : stored.GetObject()) {
        const QString key = QString::fromUtf8(member.name.GetString(), static_cast<int>(member.name.GetStringLength()));
        if (!known.contains(key))
            changes << ReadChange{"read.line_left_out", {where, key}};
        else if (seen.contains(key))
            changes << ReadChange{"read.line_given_twice", {where, key}};
        seen.insert(key);
    }
    return line;
}

QStringList item_row_texts(const InvoiceLine& line, double total, const QString& currency, const QString& locale)
{
    auto percent = [&locale](double value) {
        return format_percent_text(QString::fromStdString(decimal::fixed_half_even(value, 1)), locale);
    };
    // The unit beside the quantity, as on the page: "12 kg", "1,5 Std.".
    const QString quantity = format_decimal_text(quantity_text(line.quantity), locale);
    const QString unit = line.unit.trimmed();
    // The order must match the columns of item_row_limits.
    return {line.name,
            line.description,
            unit.isEmpty() ? quantity : quantity + ' ' + unit,
            format_amount(line.price, currency, locale),
            percent(line.discount),
            percent(line.tax),
            format_amount(total, currency, locale)};
}

QString cut_text(const QString& text, int max_length)
{
    // Counting code points rather than UTF-16 units keeps a character outside the basic plane from
    // being split in half. With a limit of 200, a longer text keeps 197 code points and the three
    // dots.
    const QVector<uint> points = text.toUcs4();
    if (points.size() <= max_length)
        return text;
    return QString::fromUcs4(points.constData(), std::max(0, max_length - 3)) + "...";
}

#include "invoice/saved_invoices.h"

#include "invoice/invoice_files.h"
#include "invoice/invoice_items.h"
#include "invoice/invoice_totals.h"
#include "invoice/document_kind.h"
#include "invoice/document_money.h"
#include "json/json_events.h"
#include "json/record_values.h"
#include "invoice/invoice_numbers.h"
#include "invoice/saved_invoice_index.h"
#include "invoice/record_seal.h"

#include "core/latest_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <mutex>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// The values a list of saved invoices shows, taken from the events of one file:
// the members of the top-level object only, the first of each key (as
// json::member finds it); of the first list of items, each record's plain
// members, so that the total is what its lines give by the money rule.
class Columns {
public:
    explicit Columns(SavedInvoice& invoice) : invoice(invoice) {}

    // An object with a text invoice_number and a list of items.
    bool is_invoice() const { return object && has_number && has_items; }
    const std::vector<InvoiceLine>& lines() const { return read_lines; }
    // The amounts of the payments and of the advances deducted, each entry with a date.
    const std::vector<double>& payments() const { return amounts[0]; }
    const std::vector<double>& advances() const { return amounts[1]; }
    const QStringList& advance_numbers() const { return numbers; }
    // As the record's reader decides it: a saved record without the key was
    // issued by the per-line rule.
    TaxRounding tax_rounding() const
    {
        if (rounding == "per_line" || (rounding != "per_rate" && (seen & (1u << Subtotal))))
            return TaxRounding::PerLine;
        return TaxRounding::PerRate;
    }

    bool Null() { return scalar(json::Value()); }
    bool Bool(bool b) { return scalar(json::Value(b)); }
    bool Int64(int64_t i) { return scalar(json::Value(i)); }
    bool Uint64(uint64_t u) { return scalar(json::Value(u)); }
    bool Double(double d) { return scalar(json::Value(d)); }
    bool String(const char* s, rapidjson::SizeType n, bool)
    {
        return scalar(json::Value(rapidjson::StringRef(s, n)));
    }
    bool Key(const char* s, rapidjson::SizeType n, bool)
    {
        if (depth == 3 && in_entries) {
            const std::string_view key(s, n);
            entry_key = key == "amount" ? 1 : key == "date" ? 2 : key == "number" ? 3 : 0;
            return true;
        }
        if (depth == 3 && in_items) {
            // Only the numbers the money is worked out from are kept.
            const std::string_view key(s, n);
            const bool money = key == "quantity" || key == "price" || key == "discount" || key == "tax"
                               || key == "vat_category" || key == "exemption_reason" || key == "exemption_code";
            item_key.assign(money ? key : std::string_view());
            return true;
        }
        if (depth != 1)
            return true;
        pending = None;
        const std::string_view key(s, n);
        for (const auto& [name, which] : keys)
            if (key == name && !(seen & (1u << which)))
                pending = which;
        if (pending != None)
            seen |= 1u << pending;
        return true;
    }
    bool StartObject()
    {
        if (depth == 0)
            object = true;
        if (depth == 2 && in_items) {
            item.SetObject();
            item_key.clear();
        }
        if (depth == 2 && in_entries) {
            entry_amount.reset();
            entry_dated = false;
            entry_number.clear();
        }
        return open();
    }
    bool StartArray()
    {
        if (depth == 1 && pending == Items) {
            in_items = !has_items;
            has_items = true;
        }
        if (depth == 1 && (pending == Payments || pending == Advances))
            in_entries = pending == Payments ? 1 : 2;
        return open();
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (depth == 3 && in_entries && entry_amount && entry_dated) {
            amounts[in_entries - 1].push_back(*entry_amount);
            if (in_entries == 2)
                numbers << entry_number;
        }
        if (depth == 3 && in_items) {
            // Read as a saved invoice's lines are read when it is opened.
            ReadChanges changes;
            if (std::optional<InvoiceLine> line = restore_line(item, position++, changes))
                read_lines.push_back(std::move(*line));
            item.SetNull();
            items.GetAllocator().Clear();
        }
        return close();
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (depth == 2) {
            in_items = false;
            in_entries = 0;
        }
        return close();
    }

private:
    enum Column {
        Number, Date, Client, Total, Currency, Items, Kind, BasedOn, DueDate, Payments, Advances, Subtotal, Rounding,
        Seal, PreviousSeal, None
    };
    static constexpr std::pair<std::string_view, Column> keys[] = {
        {"invoice_number", Number}, {"invoice_date", Date}, {"client", Client},   {"total", Total},
        {"currency", Currency},     {"items", Items},       {"kind", Kind},       {"based_on", BasedOn},
        {"due_date", DueDate},      {"payments", Payments}, {"advances", Advances}, {"subtotal", Subtotal},
        {"tax_rounding", Rounding}, {seal_key, Seal},       {previous_seal_key, PreviousSeal},
    };

    bool open()
    {
        ++depth;
        pending = None;
        return true;
    }
    bool close()
    {
        --depth;
        return true;
    }

    bool scalar(const json::Value& value)
    {
        if (depth == 3 && in_entries) {
            // As the record's reader takes them: a number, and a date of the files' form.
            if (entry_key == 1 && value.IsNumber() && std::isfinite(value.GetDouble()) && value.GetDouble() >= 0)
                entry_amount = value.GetDouble();
            if (entry_key == 2 && value.IsString())
                entry_dated = read_date(json::view(value)).isValid();
            if (entry_key == 3 && value.IsString())
                entry_number = record_text(&value);
            entry_key = 0;
            return true;
        }
        if (depth == 3 && in_items && !item_key.empty()) {
            json::Allocator& alloc = items.GetAllocator();
            // A string is copied: the event's text does not outlive it.
            json::Value copy = value.IsString() ? json::Value(value.GetString(), value.GetStringLength(), alloc)
                                                : json::Value(value, alloc);
            item.AddMember(json::Value(item_key.data(), static_cast<rapidjson::SizeType>(item_key.size()), alloc),
                           copy, alloc);
            item_key.clear();
            return true;
        }
        if (depth != 1 || pending == None)
            return true;
        const bool text = value.IsString();
        switch (pending) {
        case Number:
            has_number = text;
            if (text)
                invoice.number = record_text(&value);
            break;
        case Date:
            if (text) {
                invoice.invoice_date_text = record_text(&value);
                invoice.invoice_date = read_date(json::view(value));
            }
            break;
        case Client: invoice.client = record_text(&value); break;
        case Kind:
            if (text)
                invoice.kind = kind_from_key(record_text(&value)).value_or(DocumentKind::Proforma);
            break;
        case BasedOn:
            if (text)
                invoice.based_on = record_text(&value);
            break;
        case DueDate:
            if (text)
                invoice.due_date = read_date(json::view(value));
            break;
        case Payments:
        case Advances:
        case Subtotal:
        case Total: break; // worked out from the lines
        case Rounding:
            if (text)
                rounding.assign(value.GetString(), value.GetStringLength());
            break;
        case Currency:
            if (text)
                invoice.currency = record_text(&value);
            break;
        case Seal:
            if (text)
                invoice.seal_hash = record_text(&value);
            break;
        case PreviousSeal:
            if (text)
                invoice.previous_seal = record_text(&value);
            break;
        case Items:
        case None: break;
        }
        pending = None;
        return true;
    }

    // "yyyy-MM-dd" as the files write dates; a strict and quick reading.
    static QDate read_date(std::string_view t)
    {
        if (t.size() != 10 || t[4] != '-' || t[7] != '-')
            return {};
        int parts[3] = {0, 0, 0};
        const std::pair<size_t, size_t> spans[3] = {{0, 4}, {5, 2}, {8, 2}};
        for (int p = 0; p < 3; ++p)
            for (size_t i = spans[p].first; i < spans[p].first + spans[p].second; ++i) {
                if (t[i] < '0' || t[i] > '9')
                    return {};
                parts[p] = parts[p] * 10 + (t[i] - '0');
            }
        return QDate(parts[0], parts[1], parts[2]); // invalid for a day that does not exist
    }

    SavedInvoice& invoice;
    int depth = 0;
    Column pending = None;
    unsigned seen = 0;
    bool object = false, has_number = false, has_items = false;
    bool in_items = false;
    std::string item_key;
    std::string rounding; // the tax_rounding key as written
    json::Document items; // owns the record being read
    json::Value item;
    int position = 0;
    std::vector<InvoiceLine> read_lines;
    int in_entries = 0; // 1 in the payments, 2 in the advances
    int entry_key = 0;  // 1 amount, 2 date
    std::optional<double> entry_amount;
    bool entry_dated = false;
    QString entry_number;
    std::vector<double> amounts[2];
    QStringList numbers; // the advances' numbers
};

bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Compares two numbers as people read them: runs of digits by their value
// ("2024-10" after "2024-9"), everything else by character.
int compare_numbers(const QString& a, const QString& b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            int ei = i, ej = j;
            while (ei < a.size() && is_digit(a[ei]))
                ++ei;
            while (ej < b.size() && is_digit(b[ej]))
                ++ej;
            int si = i, sj = j; // past the leading zeros
            while (si < ei - 1 && a[si] == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a[si] != b[sj])
                    return a[si] < b[sj] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

// Whether `a` comes before `b` in the list's order.
bool listed_before(const SavedInvoice& a, const SavedInvoice& b)
{
    if (a.readable != b.readable)
        return a.readable;
    if (a.readable) {
        if (a.invoice_date.isValid() != b.invoice_date.isValid())
            return a.invoice_date.isValid();
        if (a.invoice_date != b.invoice_date)
            return a.invoice_date > b.invoice_date;
        if (const int order = compare_numbers(a.number, b.number); order != 0)
            return order > 0;
    }
    return a.file_name < b.file_name;
}

} // namespace

namespace {

// One file of the folder as the list shows it, read into `bytes` (a block
// kept for every file read): the columns, a record marked unreadable, or
// nothing for a file that holds no invoice.
std::optional<SavedInvoice> read_listed(const QDir& dir, const QString& file_name, QByteArray& bytes)
{
    SavedInvoice invoice;
    invoice.file_name = file_name;
    invoice.path = dir.filePath(file_name);
    // A file far past any invoice's size is listed as too large, unread.
    Status read = json::read_bytes(invoice.path, bytes, max_invoice_file_bytes);
    if (read) {
        Columns columns(invoice);
        read = json::parse_events(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), columns);
        if (read && !columns.is_invoice())
            return std::nullopt;
        if (read) {
            // The money by the one rule, as the document itself works it out.
            Invoice document;
            document.lines = columns.lines();
            document.currency = invoice.currency;
            document.tax_rounding = columns.tax_rounding();
            for (double amount : columns.payments())
                document.payments.push_back({QDate(), amount, {}});
            for (double amount : columns.advances())
                document.advances.push_back({{}, QDate(), amount, {}});
            const DocumentMoney money = document_money(document);
            invoice.total = money.money(money.totals.total).value();
            invoice.paid = money.money(money.paid).value();
            invoice.due = money.money(money.due).value();
            auto figures = std::make_shared<ReportFigures>();
            figures->tax = tax_grounds(document.lines, money.totals);
            figures->advances_deducted = columns.advance_numbers();
            invoice.figures = std::move(figures);
        }
        // A sealed record's seal is checked against its content as it is now.
        if (read && !invoice.seal_hash.isEmpty()) {
            json::Document whole;
            const bool parsed = static_cast<bool>(
                json::parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), whole));
            invoice.seal = parsed && content_seal(whole) == invoice.seal_hash ? SavedInvoice::Seal::Fits
                                                                              : SavedInvoice::Seal::Broken;
        }
    }
    if (!read) {
        SavedInvoice unreadable;
        unreadable.file_name = invoice.file_name;
        unreadable.path = invoice.path;
        unreadable.readable = false;
        unreadable.problem = QString::fromStdString(read.error);
        invoice = std::move(unreadable);
    }
    return invoice;
}

// The folder's saved invoices through its index, each file the index does not
// know as it is now read here.
IndexedInvoices indexed(const QString& folder, quint64 since)
{
    const QDir dir(folder);
    QByteArray bytes; // one block for every file read
    return indexed_saved_invoices(
        folder, [&](const QString& file_name) { return read_listed(dir, file_name, bytes); }, since);
}

// What this run made of a folder's list, kept up to date with the changes the
// index reports: sorting and the names taken cost far more than the changes.
struct Made {
    quint64 generation = 0;
    std::vector<SavedInvoice> invoices; // sorted once `sorted` is set
    bool sorted = false;
    std::optional<TakenNames> taken;
    // The greatest running number by pattern and the text around it for a date.
    struct Greatest {
        InvoiceNumberPattern pattern;
        QString head, tail;
        std::uint64_t value;
    };
    QHash<QString, Greatest> greatest;
};

bool same_file(const SavedInvoice& a, const SavedInvoice& b) { return a.file_name == b.file_name; }

// Takes one invoice out of the list, as it was listed.
void take_out(Made& m, const SavedInvoice& gone)
{
    auto at = m.invoices.end();
    if (m.sorted) {
        at = std::lower_bound(m.invoices.begin(), m.invoices.end(), gone, listed_before);
        if (at != m.invoices.end() && !same_file(*at, gone))
            at = m.invoices.end();
    }
    if (at == m.invoices.end())
        at = std::find_if(m.invoices.begin(), m.invoices.end(), [&](const SavedInvoice& i) { return same_file(i, gone); });
    if (at != m.invoices.end())
        m.invoices.erase(at);
    if (m.taken)
        m.taken->remove(gone.file_name, gone.readable, gone.number);
    // A greatest number gone is worked out again when next asked.
    for (auto g = m.greatest.begin(); g != m.greatest.end();) {
        const std::optional<std::uint64_t> running =
            gone.readable ? g->pattern.running_between(gone.number, g->head, g->tail) : std::nullopt;
        if (running && *running >= g->value)
            g = m.greatest.erase(g);
        else
            ++g;
    }
}

void put_in(Made& m, const SavedInvoice& added)
{
    if (m.sorted)
        m.invoices.insert(std::upper_bound(m.invoices.begin(), m.invoices.end(), added, listed_before), added);
    else
        m.invoices.push_back(added);
    if (m.taken)
        m.taken->add(added.file_name, added.readable, added.number);
    if (added.readable)
        for (Made::Greatest& g : m.greatest)
            if (const std::optional<std::uint64_t> running = g.pattern.running_between(added.number, g.head, g.tail))
                g.value = std::max(g.value, *running);
}

// The lists below are made and kept under this, whichever thread asks.
std::mutex made_mutex;

Made& made_of(const QString& folder)
{
    static auto* const made = new QHash<QString, Made>; // never taken down, as the index is not
    Made& m = (*made)[QDir(folder).absolutePath()];
    IndexedInvoices listed = indexed(folder, m.generation);
    if (listed.generation == 0) { // the application ends
        m = Made();
        return m;
    }
    if (listed.whole) {
        m = Made();
        m.invoices = std::move(*listed.whole);
    }
    m.generation = listed.generation;
    for (const SavedInvoiceChange& change : listed.changes) {
        if (change.before)
            take_out(m, *change.before);
        if (change.after)
            put_in(m, *change.after);
    }
    return m;
}

const std::vector<SavedInvoice>& sorted(Made& m)
{
    if (!m.sorted) {
        // Sorted by reference and moved once: moving whole records while
        // sorting costs several times more.
        std::vector<SavedInvoice*> order;
        order.reserve(m.invoices.size());
        for (SavedInvoice& invoice : m.invoices)
            order.push_back(&invoice);
        std::sort(order.begin(), order.end(),
                  [](const SavedInvoice* a, const SavedInvoice* b) { return listed_before(*a, *b); });
        std::vector<SavedInvoice> in_order;
        in_order.reserve(room_for_saved_invoices(order.size()));
        for (SavedInvoice* invoice : order)
            in_order.push_back(std::move(*invoice));
        m.invoices = std::move(in_order);
        m.sorted = true;
    }
    return m.invoices;
}

const TakenNames& taken(Made& m)
{
    if (!m.taken) {
        QStringList numbers, names;
        names.reserve(static_cast<int>(m.invoices.size()));
        for (const SavedInvoice& invoice : m.invoices) {
            if (invoice.readable)
                numbers << invoice.number;
            names << invoice.file_name;
        }
        m.taken.emplace(numbers, names);
    }
    return *m.taken;
}

std::uint64_t greatest(Made& m, const QString& pattern, const QDate& invoice_date)
{
    InvoiceNumberPattern numbers(pattern);
    const QString head = numbers.before(invoice_date), tail = numbers.after(invoice_date);
    const QString key = pattern + QChar(0) + head + QChar(0) + tail;
    auto found = m.greatest.find(key);
    if (found == m.greatest.end()) {
        const std::uint64_t value = greatest_running_number(numbers, head, tail, taken(m).numbers());
        found = m.greatest.insert(key, {std::move(numbers), head, tail, value});
    }
    return found->value;
}

LatestJob& preparer()
{
    static LatestJob job;
    return job;
}

// The listings handed to the preparer and the last one done (jobs run in the
// order handed in; one overtaken is never done, a later one is), and who waits
// for them: all under `prepared_mutex`.
std::mutex prepared_mutex;
quint64 prepared_posted = 0, prepared_done = 0;
std::vector<std::function<void()>> prepared_waiting;

bool prepared_all()
{
    const std::lock_guard<std::mutex> lock(prepared_mutex);
    return prepared_done == prepared_posted;
}

} // namespace

std::vector<SavedInvoice> list_saved_invoices(const QString& folder)
{
    const std::lock_guard<std::mutex> lock(made_mutex);
    return sorted(made_of(folder));
}

void visit_saved_invoices(const QString& folder, const std::function<void(const std::vector<SavedInvoice>&)>& use)
{
    const std::lock_guard<std::mutex> lock(made_mutex);
    use(made_of(folder).invoices);
}

SavedInvoicesNow saved_invoices_now(const QString& folder, size_t at_least)
{
    SavedInvoicesNow now;
    if (prepared_all()) {
        now.whole = true;
        now.invoices = list_saved_invoices(folder);
        now.known = now.invoices->size();
        return now;
    }
    std::vector<SavedInvoice> rows;
    const ListingSoFar so_far = saved_invoices_so_far(folder, &rows, std::max<size_t>(at_least, 1)).value_or(ListingSoFar{});
    now.known = so_far.known;
    now.files = so_far.files;
    if (!rows.empty()) {
        std::sort(rows.begin(), rows.end(), listed_before);
        now.invoices = std::move(rows);
    }
    return now;
}

QString next_saved_invoice_number(const QString& folder, const QString& pattern, const QDate& invoice_date)
{
    const std::lock_guard<std::mutex> lock(made_mutex);
    Made& m = made_of(folder);
    const TakenNames& names = taken(m);
    return next_invoice_number(pattern, invoice_date, greatest(m, pattern, invoice_date), names);
}

void prepare_saved_invoices(const QString& folder)
{
    if (!QCoreApplication::instance())
        return;
    static const bool arranged = [] {
        // The end stops a listing under way rather than waiting for it.
        qAddPostRoutine([] { end_saved_invoice_listings([] { preparer().flush(); }); });
        return true;
    }();
    Q_UNUSED(arranged);
    quint64 posted = 0;
    {
        const std::lock_guard<std::mutex> lock(prepared_mutex);
        posted = ++prepared_posted;
    }
    preparer().post([folder, posted] {
        {
            const std::lock_guard<std::mutex> lock(made_mutex);
            Made& m = made_of(folder);
            sorted(m);
            taken(m);
        }
        std::vector<std::function<void()>> ready;
        {
            const std::lock_guard<std::mutex> lock(prepared_mutex);
            prepared_done = posted;
            if (prepared_done == prepared_posted)
                ready.swap(prepared_waiting);
        }
        if (QCoreApplication::closingDown())
            return;
        for (std::function<void()>& call : ready)
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    });
}

void when_saved_invoices_prepared(std::function<void()> ready)
{
    {
        const std::lock_guard<std::mutex> lock(prepared_mutex);
        if (prepared_done != prepared_posted) {
            prepared_waiting.push_back(std::move(ready));
            return;
        }
    }
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(ready), Qt::QueuedConnection);
}

std::optional<SavedInvoice> read_saved_invoice(const QString& folder, const QString& file_name)
{
    QByteArray bytes;
    return read_listed(QDir(folder), file_name, bytes);
}

Status save_document_record(const Invoice& document, QString* written, const QString& keep_old_as)
{
    if (!is_issued(document.kind))
        return save_invoice_record(document, written, keep_old_as);
    const QString tip = series_tip(document.kind, list_saved_invoices(QDir::currentPath()));
    return save_invoice_record(document, written, keep_old_as, &tip);
}

QStringList saved_numbers(const std::vector<SavedInvoice>& invoices)
{
    QStringList numbers;
    for (const SavedInvoice& invoice : invoices)
        if (invoice.readable)
            numbers << invoice.number;
    return numbers;
}

QStringList saved_file_names(const std::vector<SavedInvoice>& invoices)
{
    QStringList names;
    names.reserve(static_cast<int>(invoices.size()));
    for (const SavedInvoice& invoice : invoices)
        names << invoice.file_name;
    return names;
}

/*
 * Gives benchmarks their measurements and their inputs: process memory from Linux's /proc, timed
 * JSON parses by two readers, and generated records to parse. A caller generates a text, writes it
 * to a file, then hands both path and text to a parse timer, which reads the file for the cold
 * figure and the text for the warm one. The scratch folder changes the environment and working
 * folder of the whole process, so it belongs before anything that depends on them.
 */
#include "bench_support.h"
#include "json/json_io.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fstream>
#include <sstream>
#ifdef HAVE_SIMDJSON
#include <simdjson.h>
#endif

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Spread spread(std::vector<double> values)
{
    // No values give an all-zero Spread, which also keeps the indexing below off an empty vector.
    // For {4, 1, 3, 2} the sorted middle pair is 2 and 3, so the median is 2.5, with low 1 and
    // high 4.
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void use_scratch_folder(const QString& folder)
{
    QDir().mkpath(folder + "/home");
    qputenv("HOME", (folder + "/home").toUtf8());
    // Qt reads this variable when the application object is constructed, so a later call would not
    // make that application headless.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir::setCurrent(folder);
}

void write_text(const QString& path, const std::string& text)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
        std::abort();
}

long status_kb(const char* field)
{
    // The colon makes the match a whole field name, not the start of a longer one. From "VmRSS:
    // 5120 kB", stol skips the blanks, stops at the unit and gives 5120; -1 means no line matched.
    const std::string prefix = std::string(field) + ':';
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

void reset_peak()
{
    // Writing 5 makes Linux set VmHWM back to the current resident size. The temporary stream is
    // flushed and closed at the end of the statement, so the reset is done on return.
    std::ofstream("/proc/self/clear_refs") << "5";
}

namespace {
std::string generate(int count, bool clients)
{
    json::Document doc;
    auto& a = doc.GetAllocator();
    doc.SetArray();
    static const char* names[] = {"Čaj od nane", "Kaffee für Büro", "Café con leche", "绿茶 礼盒", "Plain bread"};
    for (int i = 0; i < count; ++i) {
        json::Value r(rapidjson::kObjectType);
        const std::string n = std::string(names[i % 5]) + " " + std::to_string(i);
        if (clients) {
            for (const char* key : {"name", "company", "email", "phone", "address", "city", "country", "pib",
                                    "maticni_broj", "bank_account", "swift", "notes"})
                r.AddMember(json::string(key, a), json::string(n + " " + key, a), a);
        } else {
            r.AddMember("code", json::string("P" + std::to_string(i), a), a);
            r.AddMember("name", json::string(n, a), a);
            r.AddMember("description", json::string(n + " — opis, Beschreibung, descripción\nzweite Zeile", a), a);
            // The price cycles: record 2 gets 3.0, and record 100000 starts again at 0.5.
            r.AddMember("price", 0.5 + (i % 100000) * 1.25, a);
            r.AddMember("unit", json::string(i % 2 ? "kg" : "komad", a), a);
        }
        r.AddMember("id", i + 1, a);
        // RapidJSON's PushBack moves the record into the array and leaves r null, so nothing may
        // be added to it after this.
        doc.PushBack(r, a);
    }
    return json::write(doc, 4);
}
} // namespace

std::string generate_pricelist(int count) { return generate(count, false); }
std::string generate_clients(int count) { return generate(count, true); }

bool simdjson_parse_file(const QString& path)
{
#ifdef HAVE_SIMDJSON
    simdjson::padded_string file;
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    // The error codes are zero on success, hence the negations; && keeps a file that failed to
    // load from being parsed.
    return !simdjson::padded_string::load(path.toStdString()).get(file) && !parser.parse(file).get(doc);
#else
    (void)path;
    return false;
#endif
}

ParseSeconds simdjson_parse_seconds(const QString& path, const std::string& text, int rounds)
{
    ParseSeconds result;
#ifdef HAVE_SIMDJSON
    bool ok = true;
    result.cold = best_of(rounds, [&] { ok = ok && simdjson_parse_file(path); });
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    result.warm = best_of(rounds, [&] {
        simdjson::dom::element doc;
        ok = ok && !parser.parse(padded).get(doc);
    });
    // After one failure the && in the lambdas skips the remaining parses, and such empty rounds
    // would win as the shortest. So a failure anywhere discards both figures, leaving -1.
    if (!ok)
        return {};
#else
    (void)path;
    (void)text;
    (void)rounds;
#endif
    return result;
}

ParseSeconds our_parse_seconds(const QString& path, const std::string& text, int rounds)
{
    ParseSeconds result;
    bool ok = true;
    result.cold = best_of(rounds, [&] {
        json::Document doc;
        ok = ok && json::read_file(path, doc).ok;
    });
    json::Document doc;
    result.warm = best_of(rounds, [&] { ok = ok && json::parse(text, doc).ok; });
    return ok ? result : ParseSeconds{};
}

// The saved-invoice list over 10,000 and 100,000 saved invoices of 3 to 10
// lines each: the folder listed in a fresh process each round, as when the
// dialog is first opened after a start: without the folder's index (every file
// read, the index made), through the index with the files in the page cache,
// and evicted from it (posix_fadvise, our files only); then, in the same
// process, the list again and the next number (Next number, Open Invoice after
// the first). Then the dialog built over the list and shown, and two letters
// typed into its find field. Medians and ranges; peak memory of the listing
// process (VmHWM).
// Usage: bench_saved_invoices [count ...]
//        bench_saved_invoices --make <folder> <count>, then --list or --number <folder>

#include "bench_support.h"

#include "json/json_io.h"
#include "invoice/saved_invoices.h"
#include "invoice/saved_invoice_index.h"
#include "invoice/invoice_numbers.h"
#include "invoice/invoice_files.h"
#include "core/atomic_file.h"
#include "gui/tabs/open_invoice_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 3;

double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ms_since(std::chrono::steady_clock::time_point start) { return seconds_since(start) * 1000; }

// A small deterministic generator, so every run lists the same folder.
struct Random {
    unsigned long long state = 20240305;
    unsigned next(unsigned below)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state >> 33) % below);
    }
};

// One saved invoice in its written form (4 spaces, members in the saved order).
std::string saved_record(int i, Random& random)
{
    static const char* clients[] = {"Jovana Petrović - Šumadija d.o.o.", "Müller - Ölmühle GmbH",
                                    "García - Café del Sur S.L.", "王伟 - 中国贸易有限公司", "Ana - "};
    static const char* products[] = {"Laptop Pro 14", "Monitor 27\"", "Čaj od nane", "Kaffee für Büro", "绿茶 礼盒",
                                     "Kabl HDMI 2 m", "Stolica", "Usluga održavanja"};
    json::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    const int month = 1 + i % 12, day = 1 + i % 28, year = 2015 + i / 1000;
    char date[11];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    doc.AddMember("invoice_number", json::string(std::to_string(year) + "-" + std::to_string(1000 + i), a), a);
    doc.AddMember("invoice_date", json::string(date, a), a);
    doc.AddMember("transaction_date", json::string(date, a), a);
    doc.AddMember("due_date", json::string(date, a), a);
    doc.AddMember("client", json::string(clients[i % 5], a), a);
    json::Value items(rapidjson::kArrayType);
    double subtotal = 0, tax = 0;
    const unsigned lines = 3 + random.next(8);
    for (unsigned l = 0; l < lines; ++l) {
        json::Value item(rapidjson::kObjectType);
        const double price = 1 + random.next(100000) / 100.0;
        const int quantity = 1 + static_cast<int>(random.next(20));
        const double rate = (l % 2) ? 20.0 : 8.0;
        item.AddMember("name", json::string(products[random.next(8)], a), a);
        item.AddMember("description", json::string("Opis stavke — Beschreibung, descripción", a), a);
        item.AddMember("quantity", quantity, a);
        item.AddMember("price", price, a);
        item.AddMember("discount", 0.0, a);
        item.AddMember("tax", rate, a);
        item.AddMember("total", quantity * price * (1 + rate / 100), a);
        items.PushBack(item, a);
        subtotal += quantity * price;
        tax += quantity * price * rate / 100;
    }
    doc.AddMember("items", items, a);
    doc.AddMember("subtotal", subtotal, a);
    doc.AddMember("tax", tax, a);
    doc.AddMember("total", subtotal + tax, a);
    doc.AddMember("legal_clauses", json::string("Plaćanje u roku od 30 dana.\nBez PDV-a po članu 33.", a), a);
    doc.AddMember("notes", json::string("", a), a);
    doc.AddMember("currency", json::string(i % 3 ? "EUR" : "RSD", a), a);
    doc.AddMember("format", json::string("Universal", a), a);
    return json::write(doc, 4);
}

// Drops our files from the page cache, so that the next listing reads the disk.
void evict(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The child: lists the folder once, then again, then the next number, then the
// list after one file was written again; prints "LIST <wall ms> <cpu ms>
// <count> <again ms> <next number ms> <after a change ms> <peak KiB> <the next
// number again, median of 5, CPU ms>".
int list_once(int argc, char** argv, const QString& folder)
{
    QCoreApplication app(argc, argv); // as in the program, whose end waits for the index's writing
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_ms();
    const std::vector<SavedInvoice> invoices = list_saved_invoices(folder);
    const double first = ms_since(start), cpu = cpu_ms() - cpu_start;
    const auto again = std::chrono::steady_clock::now();
    const std::vector<SavedInvoice> listed = list_saved_invoices(folder);
    const double relisted = ms_since(again);
    const auto numbering = std::chrono::steady_clock::now();
    const QString next = next_saved_invoice_number(folder, default_invoice_number_pattern, QDate(2024, 5, 1));
    const double numbered = ms_since(numbering);
    std::vector<double> again_numbered;
    for (int i = 0; i < 5; ++i) {
        const double start = cpu_ms();
        next_saved_invoice_number(folder, default_invoice_number_pattern, QDate(2024, 5, 1));
        again_numbered.push_back(cpu_ms() - start);
    }
    if (next.isEmpty())
        return 1;
    // One invoice written again behind the program's back, and the list again.
    const QString one = QDir(folder).filePath(listed.front().file_name);
    QFile file(one);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    const auto changed = std::chrono::steady_clock::now();
    const size_t count = list_saved_invoices(folder).size();
    const double after_change = ms_since(changed);
    std::printf("LIST %.3f %.3f %zu %.3f %.3f %.3f %ld %.3f\n", first, cpu, count, relisted, numbered, after_change,
                peak_rss_kb(), spread(again_numbered).median);
    return 0;
}

// The child: the next number as the first thing of a run (the index read from
// the disk). Prints "NUMBER <ms>".
int number_once(int argc, char** argv, const QString& folder)
{
    QCoreApplication app(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    const QString next = next_saved_invoice_number(folder, default_invoice_number_pattern, QDate(2024, 5, 1));
    std::printf("NUMBER %.3f\n", ms_since(start));
    return next.isEmpty() ? 1 : 0;
}

// The child: lists; builds and shows the dialog over no invoices (Qt's set-up
// of the process's first window), then over the list; then types two letters
// into its find field. Prints "DIALOG <empty ms> <list ms> <typed ms> <rows kept>".
int dialog_once(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const std::vector<SavedInvoice> invoices = list_saved_invoices(folder);
    auto shown = [](const std::vector<SavedInvoice>& list) {
        const auto start = std::chrono::steady_clock::now();
        OpenInvoiceDialog dialog(nullptr, list, "en_US");
        dialog.show();
        QApplication::processEvents();
        return ms_since(start);
    };
    const double empty = shown({});
    const auto start = std::chrono::steady_clock::now();
    OpenInvoiceDialog dialog(nullptr, invoices, "en_US");
    dialog.show();
    QApplication::processEvents();
    const double full = ms_since(start);
    const auto typing = std::chrono::steady_clock::now();
    dialog.filter_edit->setText("ol");
    QApplication::processEvents();
    std::printf("DIALOG %.3f %.3f %.3f %d\n", empty, full, ms_since(typing), dialog.shown_count());
    return 0;
}

// The child: as the window does at its start, the folder listed behind it
// (prepare_saved_invoices); then, two seconds on (a user's first click), Open
// Invoice (the list and the dialog over it; a first window shown before, as
// the main window is) and Next number; then one invoice saved under that
// number and Next number again. Prints "PREPARED <open ms> <number ms>
// <number after the save ms> <peak KiB>".
int prepared_once(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    prepare_saved_invoices(folder);
    {
        OpenInvoiceDialog first(nullptr, {}, "en_US");
        first.show();
        QApplication::processEvents();
    }
    QThread::msleep(2000);
    const auto start = std::chrono::steady_clock::now();
    OpenInvoiceDialog dialog(nullptr, list_saved_invoices(folder), "en_US");
    dialog.show();
    QApplication::processEvents();
    const double opened = ms_since(start);
    const QDate day(2024, 5, 1);
    const auto numbering = std::chrono::steady_clock::now();
    const QString next = next_saved_invoice_number(folder, default_invoice_number_pattern, day);
    const double numbered = ms_since(numbering);
    Random random;
    std::string text = saved_record(0, random); // under the new number, as Save writes it
    const std::string number = "\"2015-1000\"";
    text.replace(text.find(number), number.size(), "\"" + next.toStdString() + "\"");
    if (!atomic_file::replace(QDir(folder).filePath(saved_invoice_file_name(next)), text))
        return 1;
    const auto after = std::chrono::steady_clock::now();
    const QString then = next_saved_invoice_number(folder, default_invoice_number_pattern, day);
    const double after_save = ms_since(after);
    // Removed and seen, so that the next round starts from the same index.
    QFile::remove(QDir(folder).filePath(saved_invoice_file_name(next)));
    list_saved_invoices(folder);
    std::printf("PREPARED %.3f %.3f %.3f %ld\n", opened, numbered, after_save, peak_rss_kb());
    return then.isEmpty() || then == next ? 1 : 0;
}

// Writes `count` saved invoices into `folder`; the total of their bytes.
qint64 make_folder(const QString& folder, int count)
{
    Random random;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = saved_record(i, random);
        // The number as saved_record writes it: year-(1000 + i).
        QFile out(QDir(folder).filePath(QString("invoice_%1-%2.json").arg(2015 + i / 1000).arg(1000 + i)));
        out.open(QIODevice::WriteOnly);
        out.write(text.data(), static_cast<qint64>(text.size()));
        bytes += static_cast<qint64>(text.size());
    }
    return bytes;
}

void print(const char* what, const std::vector<double>& values)
{
    const Spread s = spread(values);
    std::printf("  %-52s median %7.2f ms  (range %.2f-%.2f)\n", what, s.median, s.low, s.high);
}

// Runs this program again with `args` and returns the numbers of its result line.
std::vector<double> child(const QStringList& args, const char* tag)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), args);
    process.waitForFinished(-1);
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(tag))
            continue;
        std::vector<double> numbers;
        for (const QByteArray& field : line.split(' ').mid(1))
            numbers.push_back(field.toDouble());
        return numbers;
    }
    std::fprintf(stderr, "no %s line from the child\n", tag);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--list")
        return list_once(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--number")
        return number_once(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--dialog")
        return dialog_once(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--prepared")
        return prepared_once(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "--make") // a folder kept for profiling the children
        return make_folder(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3])) > 0 ? 0 : 1;

    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10000, 100000};
    for (const int invoice_count : counts) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    qputenv("HOME", folder.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const qint64 bytes = make_folder(folder, invoice_count);
    std::printf("%d saved invoices of 3 to 10 lines, %.1f MiB; %d rounds, each in a fresh process\n", invoice_count,
                bytes / 1048576.0, rounds);

    std::vector<double> none_wall, none_peak, warm_wall, warm_cpu, cold_wall, cold_cpu, again, peak, empty, shown, typed,
        numbered, changed, first_number, numbered_again, prepared_open, prepared_number, prepared_after_save,
        prepared_peak;
    double listed = 0, kept = 0;
    const QString index = QDir(folder).filePath(saved_invoice_index_file);
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(index);
        std::vector<double> none = child({"--list", folder}, "LIST");
        none_wall.push_back(none[0]);
        none_peak.push_back(none[6]);
        std::vector<double> warm = child({"--list", folder}, "LIST");
        warm_wall.push_back(warm[0]);
        warm_cpu.push_back(warm[1]);
        listed = warm[2];
        again.push_back(warm[3]);
        numbered.push_back(warm[4]);
        changed.push_back(warm[5]);
        numbered_again.push_back(warm[7]);
        peak.push_back(warm[6]);
        first_number.push_back(child({"--number", folder}, "NUMBER")[0]);
        evict(folder);
        std::vector<double> cold = child({"--list", folder}, "LIST");
        cold_wall.push_back(cold[0]);
        cold_cpu.push_back(cold[1]);
        std::vector<double> dialog = child({"--dialog", folder}, "DIALOG");
        empty.push_back(dialog[0]);
        shown.push_back(dialog[1]);
        typed.push_back(dialog[2]);
        kept = dialog[3];
        std::vector<double> prepared = child({"--prepared", folder}, "PREPARED");
        prepared_open.push_back(prepared[0]);
        prepared_number.push_back(prepared[1]);
        prepared_after_save.push_back(prepared[2]);
        prepared_peak.push_back(prepared[3]);
    }
    std::printf("list_saved_invoices: %.0f invoices listed; index %lld KiB\n", listed, QFile(index).size() / 1024);
    print("no index (every file read, the index made), wall", none_wall);
    std::printf("    its peak memory %.0f KiB\n", spread(none_peak).median);
    print("through the index, files in the page cache, wall", warm_wall);
    print("through the index, files in the page cache, CPU", warm_cpu);
    print("through the index, files evicted, wall", cold_wall);
    print("through the index, files evicted, CPU", cold_cpu);
    print("the list again in the same run (Open Invoice)", again);
    print("then the next number (Next number)", numbered);
    print("the next number again (its lists kept), CPU", numbered_again);
    print("then one file written again, the list again", changed);
    print("the next number first in a fresh process", first_number);
    std::printf("    peak memory of the listing process %.0f KiB\n", spread(peak).median);
    std::printf("the dialog over the list:\n");
    print("over no invoices, the process's first window", empty);
    print("then over the whole list, built and shown", shown);
    std::printf("  typing \"ol\" in its find field keeps %.0f rows:\n", kept);
    print("narrowed and painted", typed);
    std::printf("as in the window, the folder listed behind it from its start, 2 s before the first click:\n");
    print("Open Invoice (the list and the dialog over it)", prepared_open);
    print("then Next number", prepared_number);
    print("Next number right after one invoice saved", prepared_after_save);
    std::printf("    peak memory of that process %.0f KiB\n", spread(prepared_peak).median);
    std::fflush(stdout);
    }
    return 0;
}

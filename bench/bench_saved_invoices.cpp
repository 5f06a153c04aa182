// The saved-invoice list over 10,000 saved invoices of 3 to 10 lines each: the
// folder listed (every file read once, only the list's columns kept) in a
// fresh process each round, as when the dialog is first opened after a start;
// with the files in the page cache, and evicted from it before each round
// (posix_fadvise, our files only). Then the dialog built over the list and
// shown, and two letters typed into its find field. Medians and ranges.

#include "bench_support.h"

#include "json/json_io.h"
#include "invoice/saved_invoices.h"
#include "gui/tabs/open_invoice_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int invoice_count = 10000;
constexpr int rounds = 11;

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

// The child: lists the folder once and prints "LIST <wall ms> <cpu ms> <count>".
int list_once(const QString& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_ms();
    const std::vector<SavedInvoice> invoices = list_saved_invoices(folder);
    std::printf("LIST %.3f %.3f %zu\n", ms_since(start), cpu_ms() - cpu_start, invoices.size());
    return 0;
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
        return list_once(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--dialog")
        return dialog_once(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();
    qputenv("HOME", folder.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Random random;
    qint64 bytes = 0;
    for (int i = 0; i < invoice_count; ++i) {
        const std::string text = saved_record(i, random);
        // The number as saved_record writes it: year-(1000 + i).
        QFile out(QDir(folder).filePath(QString("invoice_%1-%2.json").arg(2015 + i / 1000).arg(1000 + i)));
        out.open(QIODevice::WriteOnly);
        out.write(text.data(), static_cast<qint64>(text.size()));
        bytes += static_cast<qint64>(text.size());
    }
    std::printf("%d saved invoices of 3 to 10 lines, %.1f MiB; %d rounds, each in a fresh process\n", invoice_count,
                bytes / 1048576.0, rounds);

    std::vector<double> warm_wall, warm_cpu, cold_wall, cold_cpu, empty, shown, typed;
    double listed = 0, kept = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> warm = child({"--list", folder}, "LIST");
        warm_wall.push_back(warm[0]);
        warm_cpu.push_back(warm[1]);
        listed = warm[2];
        evict(folder);
        std::vector<double> cold = child({"--list", folder}, "LIST");
        cold_wall.push_back(cold[0]);
        cold_cpu.push_back(cold[1]);
        std::vector<double> dialog = child({"--dialog", folder}, "DIALOG");
        empty.push_back(dialog[0]);
        shown.push_back(dialog[1]);
        typed.push_back(dialog[2]);
        kept = dialog[3];
    }
    std::printf("list_saved_invoices: %.0f invoices listed (limit 300 ms)\n", listed);
    print("files in the page cache, wall", warm_wall);
    print("files in the page cache, CPU", warm_cpu);
    print("files evicted from the page cache, wall", cold_wall);
    print("files evicted from the page cache, CPU", cold_cpu);
    std::printf("the dialog over the list:\n");
    print("over no invoices, the process's first window", empty);
    print("then over the 10,000, built and shown", shown);
    std::printf("  typing \"ol\" in its find field keeps %.0f rows:\n", kept);
    print("narrowed and painted", typed);
    return 0;
}

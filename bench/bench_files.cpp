// The large data files on their own, below the tabs: the master-data save of a
// 100,000-product price list with one product added (the whole file rewritten
// and synced) with the memory it takes beyond the list, and the client look-up
// that reads a 20,000-client register afresh (first, middle and last clients).
// Medians and ranges; each part in a process of its own so that one peak does
// not hide the other.

#include "bench_support.h"

#include "invoice/client_directory.h"
#include "json/json_io.h"
#include "json/record_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {


void print_stats(const char* what, const Spread& s, const char* unit = "ms")
{
    std::printf("  %-52s median %8.2f %s (range %.2f-%.2f)\n", what, s.median, unit, s.low, s.high);
}

int save_pricelist()
{
    constexpr int count = 100000;
    write_text("pricelist.json", generate_pricelist(count));
    const double mb = QFile("pricelist.json").size() / 1e6;
    RecordFile file("pricelist.json");
    json::Document records;
    if (file.load(records, nullptr) != Loaded::Read)
        return 1;
    malloc_trim(0);
    std::printf("price list: %d products, file %.1f MB\n", count, mb);

    json::Document product;
    product.Parse(R"({"code": "N-1", "name": "Novi čaj 绿茶", "description": "Opis", "price": 12.5, "unit": "kom"})");
    std::vector<double> extra;
    bool ok = true;
    const Spread save = sample_ms(9, [&] {
        records.PushBack(json::Value(product, records.GetAllocator()), records.GetAllocator());
        malloc_trim(0);
        const long before = rss_kb();
        reset_peak();
        ok = ok && file.save(records).ok;
        extra.push_back(double(peak_rss_kb() - before) / 1e3);
    });
    if (!ok)
        return 1;
    std::sort(extra.begin(), extra.end());
    print_stats("add a product: the file rewritten and synced", save);
    std::printf("  %-52s goal  %8.2f ms\n", "", 100.0);
    print_stats("memory taken by the save beyond the list", {extra[extra.size() / 2], extra.front(), extra.back()},
                "MB");
    std::printf("  %-52s file  %8.2f MB\n", "", mb);
    return 0;
}

QString client_display(int i)
{
    // As generate_clients names its records.
    static const char* names[] = {"Čaj od nane", "Kaffee für Büro", "Café con leche", "绿茶 礼盒", "Plain bread"};
    const QString n = QString::fromUtf8(names[i % 5]) + ' ' + QString::number(i);
    return n + " name - " + n + " company";
}

int look_up_clients()
{
    constexpr int count = 20000;
    write_text("clients.json", generate_clients(count));
    std::printf("clients: %d, file %.1f MB\n", count, QFile("clients.json").size() / 1e6);
    const std::vector<std::pair<const char*, int>> cases = {
        {"the first client", 0}, {"the middle client", count / 2}, {"the last client", count - 1}};
    for (const auto& [what, position] : cases) {
        bool found = true;
        const QString display = client_display(position);
        const Spread s = sample_ms(15, [&] {
            json::Document record;
            found = found && read_client_record("clients.json", display, record, nullptr);
        });
        if (!found)
            return 1;
        const std::string label = std::string("look up ") + what + " (register read afresh)";
        print_stats(label.c_str(), s);
    }
    std::printf("  %-52s goal  %8.2f ms\n", "", 16.0);
    return 0;
}

template <typename Work>
bool in_child(Work work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int code = work();
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    if (!in_child(save_pricelist) || !in_child(look_up_clients)) {
        std::fprintf(stderr, "a measurement failed\n");
        return 1;
    }
    return 0;
}

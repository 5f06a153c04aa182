// Find by typing in the long combos: each keystroke of "lap" typed into the item
// dialog's product combo over 100,000 products, and of "caf" into a client
// combo over 20,000 clients, from the key to the narrowed list painted. The first key of
// a dialog also folds every entry once (the index); it is shown apart, beside
// the later keys and a first key over an index already made. A fresh dialog
// each round, as each Add Item makes one. Wall time, and beside it the
// process's CPU time, which the load of a shared machine does not stretch.

#include "bench_support.h"

#include "invoice/master_lists.h"
#include "gui/widgets/combo_search.h"
#include "gui/tabs/invoice_item_dialog.h"
#include "gui/widgets/text_list_model.h"
#include "gui/widgets/widget_style.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int products = 100000;
constexpr int client_count = 20000;
constexpr int rounds = 15;

// A catalogue of a shop selling office things: one product in 25 is a laptop.
std::string generate_catalogue(int count)
{
    static const char* kinds[] = {"Monitor", "Tastatura", "Miš bežični", "Kabl HDMI", "Čaša za čaj", "Kaffee Bohnen",
                                  "绿茶 礼盒",  "Stolica",   "Ölfilter",    "Papier A4", "Lampa stona", "Štampač",
                                  "Slušalice", "Torba",     "Punjač",      "Café molido", "Držač", "USB stik",
                                  "Ruter",     "Kamera",    "Zvučnik",     "Baterija",  "Adapter", "Podloga"};
    json::Document doc;
    auto& a = doc.GetAllocator();
    doc.SetArray();
    for (int i = 0; i < count; ++i) {
        json::Value r(rapidjson::kObjectType);
        const std::string kind = i % 25 == 0 ? "Laptop" : kinds[i % 24];
        r.AddMember("code", json::string("P" + std::to_string(100000 + i), a), a);
        r.AddMember("name", json::string(kind + " model " + std::to_string(i), a), a);
        r.AddMember("description", json::string(kind + " — opis, Beschreibung", a), a);
        r.AddMember("price", 0.5 + (i % 1000) * 1.25, a);
        r.AddMember("unit", json::string("komad", a), a);
        r.AddMember("id", i + 1, a);
        doc.PushBack(r, a);
    }
    return json::write(doc, 4);
}

double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One key's wall and CPU milliseconds.
struct Key {
    double wall, cpu;
};

void print(const char* what, std::vector<Key> keys)
{
    std::vector<double> wall, cpu;
    for (const Key& k : keys) {
        wall.push_back(k.wall);
        cpu.push_back(k.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("  %-48s wall median %6.2f worst %6.2f | cpu median %6.2f worst %6.2f ms (%zu keys)\n", what,
                wall[wall.size() / 2], wall.back(), cpu[cpu.size() / 2], cpu.back(), keys.size());
}

// One key (a lower-case letter) into `target`, with the narrowing and the list
// painted: into the closed combo it opens the list, into the list's line it narrows.
Key type_key(QObject* target, char key)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_ms();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (key - 'a'), Qt::NoModifier, QString(QChar(key)));
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
    return {seconds_since(start) * 1000, cpu_ms() - cpu_start};
}

struct Keys {
    std::vector<Key> building, later, kept;
    size_t matches = 0;
};

// `word` typed into `combo`, whose search folds its entries at the first key;
// then again with the entries folded already.
void type_word(QComboBox& combo, ComboSearch& search, const char* word, Keys& keys)
{
    for (std::vector<Key>* first : {&keys.building, &keys.kept}) {
        first->push_back(type_key(&combo, word[0]));
        for (const char* key = word + 1; *key; ++key)
            keys.later.push_back(type_key(search.edit(), *key));
        keys.matches = search.shown_rows().size();
        search.close();
    }
}

void report(const char* title, const char* word, const Keys& keys)
{
    std::printf("%s: \"%s\" keeps %zu entries\n", title, word, keys.matches);
    print("first key, folding every entry (once a dialog)", keys.building);
    print("first key, entries folded already", keys.kept);
    print("each later key", keys.later);
    std::vector<Key> all = keys.kept;
    all.insert(all.end(), keys.later.begin(), keys.later.end());
    print("every key but the folding one", all);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    use_scratch_folder(dir.path());
    QApplication app(argc, argv);
    // The offscreen platform's notes on every popup would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    write_text("pricelist.json", generate_catalogue(products));
    write_text("clients.json", generate_clients(client_count));

    ProductCatalogue catalogue;
    catalogue.load("pricelist.json", nullptr);
    Keys product_keys;
    for (int round = 0; round < rounds; ++round) {
        InvoiceItemDialog dialog(nullptr, &catalogue);
        dialog.show();
        QApplication::processEvents();
        type_word(*dialog.product_combo, *dialog.product_search, "lap", product_keys);
    }
    report("Item dialog, 100,000 products (name or code)", "lap", product_keys);

    ClientDirectory clients;
    clients.load("clients.json", nullptr);
    Keys client_keys;
    for (int round = 0; round < rounds; ++round) {
        // As the Invoice tab's client combo: the display texts made when asked.
        QComboBox combo;
        combo.setModel(new TextListModel([&] { return clients.size(); },
                                         [&](int row) { return clients.display_text(row); }, &combo));
        widget_style::apply_long_list(&combo);
        auto* search = new ComboSearch(&combo);
        combo.show();
        QApplication::processEvents();
        type_word(combo, *search, "caf", client_keys);
    }
    // The generated register has no "lap"; one client in five has a café.
    report("Client combo, 20,000 clients (display text)", "caf", client_keys);
    std::printf("  one frame: 16.0 ms\n");
    return 0;
}

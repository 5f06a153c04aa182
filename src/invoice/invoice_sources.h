#pragma once
// The invoice editor's own copies of the price list and the client register,
// read from their files at each load. They keep only what the editor uses (the
// master-data tabs hold the full records), so a large price list or register is
// not held twice in full.

#include "json/json_io.h"
#include "core/status.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts one after another in one block of memory, UTF-8. The block grows and
// shrinks in place where the allocator can (a large one is remapped rather than
// copied): a load touches little more memory than the texts it keeps.
class TextStore {
public:
    TextStore() = default;
    TextStore(TextStore&& other) noexcept { swap(other); }
    TextStore& operator=(TextStore&& other) noexcept
    {
        TextStore(std::move(other)).swap(*this);
        return *this;
    }
    ~TextStore();

    void append(std::string_view text);
    size_t size() const { return used; }
    std::string_view view() const { return {block, used}; }
    // Room for `bytes` in all, so that filling it moves nothing.
    void reserve(size_t bytes);
    // Gives back the room beyond the texts.
    void fit();
    void swap(TextStore& other) noexcept;

private:
    char* block = nullptr;
    size_t used = 0, room = 0;
};

// Products by position in pricelist.json: name, description, price and code.
class ProductCatalogue {
public:
    // Replaces the catalogue with the file's products; Absent and Failed leave it
    // empty, Failed with the reason in `error`. Given `records`, the list just
    // read from that file by another holder, the file is not read again.
    Loaded load(const QString& path, std::string* error, const json::Value* records = nullptr);
    void clear();

    // Every record of the file, named or not.
    int record_count() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty(); }
    // Positions of the records with a non-empty name, in file order.
    const std::vector<int>& named() const { return named_positions; }

    QString name(int position) const;
    QString description(int position) const;
    // The product code, to find a product by; empty when absent.
    QString code(int position) const;
    // The name and the code as kept, UTF-8, valid until the next load or clear.
    std::string_view name_utf8(int position) const;
    std::string_view code_utf8(int position) const;
    // The price; 0 when absent, nothing when it is not a number.
    std::optional<double> price(int position) const;
    // The first record with exactly this name, or -1.
    int first_named(const QString& name) const;

private:
    enum class Price : unsigned char { Number, Absent, Invalid };
    struct Entry {
        double price;
        unsigned at; // the name, the description, then the code, in `texts`
        unsigned name_size, description_size, code_size;
        Price price_kind;
    };
    QString text(unsigned at, unsigned size) const;

    TextStore texts; // every name, description and code
    std::vector<Entry> entries;
    std::vector<int> named_positions;
};

// A client's name, " - " and company: the entry of the client list and the key
// by which the chosen client is found again.
QString client_display_text(const json::Value& client);

// The price list and the register as another holder (the master-data tabs)
// read them a moment ago, each when it read a list from its file.
struct MasterLists {
    const json::Value* pricelist = nullptr;
    const json::Value* clients = nullptr;
};

// The clients of clients.json, as the editor's client list uses them.
class ClientDirectory {
public:
    // Replaces the directory with the file's clients; Absent and Failed leave it
    // as it was, Failed with the reason in `error`. Given `records`, the list
    // just read from that file by another holder, the file is not read again.
    Loaded load(const QString& path, std::string* error, const json::Value* records = nullptr);
    // The first client whose display text is `display`, or -1.
    int find(const QString& display) const;
    void clear();

    int size() const { return static_cast<int>(clients.size()); }
    // The client display text of the client at `position`, made when asked.
    QString display_text(int position) const;


private:
    // The list shows names and companies; the buyer is read from the file when chosen.
    enum Field { Name, Company, Fields };
    struct Client {
        unsigned at; // where its texts start in `texts`, one after another in Field order
        unsigned size[Fields];
    };
    std::string_view field(const Client& client, Field which) const;
    QString text(const Client& client, Field which) const;

    TextStore texts; // every kept text
    std::vector<Client> clients;
};

// Reads the register afresh and copies into `record` the first client whose
// display text is exactly `display`. False when none matches or the file is
// absent; `error` tells when the file could not be read.
bool read_client_record(const QString& path, const QString& display, json::Document& record, std::string* error);

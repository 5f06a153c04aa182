#pragma once
// The invoice editor's copy of the client register, read from its file at each
// load. It keeps only the names and companies its list shows (the clients tab
// holds the full records); the chosen buyer is read afresh from the file.

#include "json/json_value.h"
#include "core/status.h"
#include "core/text_store.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// A client's name, " - " and company: the entry of the client list and the key
// by which the chosen client is found again.
QString client_display_text(const json::Value& client);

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

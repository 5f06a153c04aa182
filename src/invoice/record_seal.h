#pragma once
// A sealed series. Each issued record carries the SHA-256 of its issued
// content (`seal`: every member but its payments and the seal itself) and the
// seal of the record issued before it in its series (`previous_seal`), the
// two last members, as Spain's verifiable invoicing records (VERI*FACTU) and
// France's certified cash and invoicing programs chain theirs: a record edited
// by hand no longer fits its seal, and one taken out of its series leaves the
// next naming a seal no record has. Payments are recorded later and stay
// outside. Records saved before seals stay unsealed, and open as before.

#include "invoice/invoice.h"
#include "invoice/saved_invoice.h"
#include "json/json_value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

inline constexpr char seal_key[] = "seal";
inline constexpr char previous_seal_key[] = "previous_seal";

// The seal `record` (a saved record's object) calls for as it is now: the
// SHA-256, in lower-case hex, of its members but payments and seal, as the
// one writer writes them without indentation.
QString content_seal(const json::Value& record);

// Appends previous_seal (`previous`, empty for a series' first) and the seal
// of what `record` then holds.
void seal_record(json::Document& record, const QString& previous);

// The seal the next issued record of `kind` follows among `saved`: that of the
// newest sealed record of the series that no other follows; empty when the
// series has none.
QString series_tip(DocumentKind kind, const std::vector<SavedInvoice>& saved);

// What a check of the folder's series found.
struct SealFault {
    QString file;           // the record concerned
    const char* key;        // "seal.*" of the locale tables
    QStringList args;       // its file name first
};
struct SealCheck {
    std::vector<SealFault> faults; // none when every series holds
    QStringList unsealed;          // issued records saved before seals, by file name
    int sealed = 0;
    QSet<QString> broken;          // the file names of the faults
};

// Every series of `saved`: each sealed record's seal fits its content, and
// names as the one before it a record of its series that is there, no two
// naming the same one, one record alone starting the series.
SealCheck check_seals(const std::vector<SavedInvoice>& saved);

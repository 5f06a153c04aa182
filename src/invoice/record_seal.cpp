/*
 * Seals issued records into one chain per document kind and checks those chains. For a new record,
 * series_tip finds the seal to follow and seal_record stores it before hashing, so the link is
 * itself sealed. check_seals does no hashing: it relies on the seal state and hashes already in
 * each SavedInvoice.
 */
#include "invoice/record_seal.h"

#include "invoice/document_kind.h"
#include "json/json_write.h"

#include <QCryptographicHash>
#include <QHash>

#include <string_view>

namespace {

// previous_seal is not listed here, so changing a record's link breaks its seal too.
bool outside_seal(std::string_view key) { return key == "payments" || key == seal_key; }

QString text_of(const std::string& hex) { return QString::fromLatin1(hex.data(), int(hex.size())); }

} // namespace

QString content_seal(const json::Value& record)
{
    // Works on a copy, leaving the record untouched. Members keep their order, so reordering them
    // changes the hash.
    json::Document issued(rapidjson::kObjectType);
    auto& alloc = issued.GetAllocator();
    if (record.IsObject())
        for (const auto& m : record.GetObject())
            if (!outside_seal(std::string_view(m.name.GetString(), m.name.GetStringLength())))
                issued.AddMember(json::Value(m.name, alloc), json::Value(m.value, alloc), alloc);
    const std::string text = json::write(issued, 0);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromRawData(text.data(), int(text.size())), QCryptographicHash::Sha256);
    return text_of(hash.toHex().toStdString());
}

void seal_record(json::Document& record, const QString& previous)
{
    auto& alloc = record.GetAllocator();
    // The record must be an object without either member yet, since AddMember does not look for
    // duplicates. This one goes in first so that the hash below covers it.
    record.AddMember(rapidjson::StringRef(previous_seal_key), json::string(previous.toStdString(), alloc), alloc);
    const QString seal = content_seal(record);
    record.AddMember(rapidjson::StringRef(seal_key), json::string(seal.toStdString(), alloc), alloc);
}

QString series_tip(DocumentKind kind, const std::vector<SavedInvoice>& saved)
{
    // If B follows A and C follows B, the set holds A and B, and C is the tip. Records with a
    // broken seal count as well.
    QSet<QString> followed;
    for (const SavedInvoice& s : saved)
        if (s.readable && s.kind == kind && s.seal != SavedInvoice::Seal::None && !s.previous_seal.isEmpty())
            followed.insert(s.previous_seal);
    // Newest first, as the list is.
    for (const SavedInvoice& s : saved)
        if (s.readable && s.kind == kind && s.seal != SavedInvoice::Seal::None && !s.seal_hash.isEmpty()
            && !followed.contains(s.seal_hash))
            return s.seal_hash;
    return {};
}

SealCheck check_seals(const std::vector<SavedInvoice>& saved)
{
    SealCheck check;
    // One record can add several faults, but its name enters `broken` once.
    const auto fault = [&check](const SavedInvoice& s, const char* key, QStringList args = {}) {
        args.prepend(s.file_name);
        check.faults.push_back({s.file_name, key, args});
        check.broken.insert(s.file_name);
    };
    for (DocumentKind kind : document_kinds) {
        if (!is_issued(kind))
            continue;
        // Filled completely before any link is checked, because in a newest-first list a record
        // comes ahead of the one it follows.
        QHash<QString, const SavedInvoice*> by_seal;
        QHash<QString, const SavedInvoice*> follower; // of each seal named as the one before
        const SavedInvoice* first = nullptr;
        for (const SavedInvoice& s : saved) {
            if (!s.readable || s.kind != kind)
                continue;
            if (s.seal == SavedInvoice::Seal::None) {
                check.unsealed << s.file_name;
                continue;
            }
            ++check.sealed;
            // An edited record is still found by its stored seal, so its follower gets no fault
            // for it.
            by_seal.insert(s.seal_hash, &s);
        }
        for (const SavedInvoice& s : saved) {
            if (!s.readable || s.kind != kind || s.seal == SavedInvoice::Seal::None)
                continue;
            if (s.seal == SavedInvoice::Seal::Broken)
                fault(s, "seal.edited");
            if (s.previous_seal.isEmpty()) {
                // The first start met in list order is kept, and each further one is reported
                // against it.
                if (first)
                    fault(s, "seal.second_start", {first->file_name});
                else
                    first = &s;
                continue;
            }
            if (!by_seal.contains(s.previous_seal))
                fault(s, "seal.missing_before", {s.previous_seal.left(12)});
            else if (const SavedInvoice* other = follower.value(s.previous_seal))
                fault(s, "seal.same_before", {other->file_name});
            // Replaces the earlier entry: of three records naming one seal, the third is reported
            // against the second.
            follower.insert(s.previous_seal, &s);
        }
    }
    return check;
}

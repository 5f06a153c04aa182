/*
 * Chooses the pattern a kind of document is numbered by. series_pattern asks three sources in
 * turn: the stored pattern, the numbers of the saved documents, and language_number_pattern, which
 * looks the language up in a table and otherwise falls back on default_number_pattern. The same
 * table supplies patterns for recognising saved numbers, so a language added to it must also join
 * the list series_pattern goes through.
 */
#include "invoice/number_series.h"

#include "invoice/document_kind.h"
#include "invoice/invoice_numbers.h"

#include <QStringList>

QString language_number_pattern(DocumentKind kind, const QString& language)
{
    // Each language's own letters, none shared by two kinds of it or with the
    // proforma's {YYYY}-{NNN}, which every language keeps.
    struct Usage {
        const char* language;
        const char *invoice, *advance, *credit_note, *reminder, *quote;
    };
    static constexpr Usage usages[] = {
        {"de", "RE-{YYYY}-{NNN}", "AZ-{YYYY}-{NNN}", "RK-{YYYY}-{NNN}", "MA-{YYYY}-{NNN}", "AN-{YYYY}-{NNN}"},
        {"es", "F-{YYYY}-{NNN}", "FA-{YYYY}-{NNN}", "R-{YYYY}-{NNN}", "REC-{YYYY}-{NNN}", "P-{YYYY}-{NNN}"},
        {"sr", "{NNN}/{YYYY}", "AV-{NNN}/{YYYY}", "KO-{NNN}/{YYYY}", "OP-{NNN}/{YYYY}", "PON-{NNN}/{YYYY}"},
    };
    for (const Usage& usage : usages) {
        if (language != QLatin1String(usage.language))
            continue;
        switch (kind) {
        case DocumentKind::Invoice: return QString::fromLatin1(usage.invoice);
        case DocumentKind::AdvanceInvoice: return QString::fromLatin1(usage.advance);
        case DocumentKind::CreditNote: return QString::fromLatin1(usage.credit_note);
        case DocumentKind::Reminder: return QString::fromLatin1(usage.reminder);
        case DocumentKind::Quote: return QString::fromLatin1(usage.quote);
        // Leaves the switch and, as no other row has this language, ends at the default below, as
        // a language without a row does.
        case DocumentKind::Proforma: break;
        }
    }
    return QString::fromLatin1(default_number_pattern(kind));
}

QString series_pattern(DocumentKind kind, const QString& stored, const QString& language,
                       const std::vector<SavedInvoice>& saved)
{
    if (!stored.trimmed().isEmpty())
        return stored;
    // The defaults a series of the kind may have been numbered by, the former first.
    QStringList candidates{QString::fromLatin1(default_number_pattern(kind))};
    // The order decides when a number fits several patterns. "en" and "zh" have no row above, so
    // they give the default again, which is not added twice.
    for (const char* other : {"de", "es", "sr", "en", "zh"}) {
        const QString pattern = language_number_pattern(kind, QString::fromLatin1(other));
        if (!candidates.contains(pattern))
            candidates << pattern;
    }
    std::vector<InvoiceNumberPattern> patterns;
    for (const QString& candidate : candidates)
        patterns.emplace_back(candidate);
    // The newest first, as the listing orders them.
    for (const SavedInvoice& document : saved) {
        if (!document.readable || document.kind != kind || !document.invoice_date.isValid())
            continue;
        // The index serves both lists, so `patterns` must keep the order of `candidates`. A
        // document that fits none of them is passed over for an older one.
        for (size_t i = 0; i < patterns.size(); ++i)
            if (patterns[i].running_number(document.number, document.invoice_date))
                return candidates[int(i)];
    }
    return language_number_pattern(kind, language);
}

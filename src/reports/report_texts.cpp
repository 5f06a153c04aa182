/*
 * Chooses the words for document kinds, VAT rows, age brackets and clients, so that the PDF and
 * the CSV name them alike. Translated words go through text, which alone calls the translator.
 */
#include "reports/report_texts.h"

#include "core/decimal.h"
#include "invoice/document_kind.h"
#include "locale/currency_helpers.h"
#include "locale/simple_translator.h"

namespace report_texts {

QString text(const Translate& tr, const char* key) { return tr ? tr(QLatin1String(key)) : QString::fromLatin1(key); }

QString kind_name(const Translate& tr, DocumentKind kind)
{
    // The key needs a named variable, since constData points into it until text returns.
    const QByteArray key = "kind." + kind_key(kind).toLatin1();
    return text(tr, key.constData());
}

QString tax_row_name(const Translate& tr, const ReportTaxRow& row, const QString& locale)
{
    QString rate = QString::fromStdString(decimal::fixed_half_even(row.rate, 2));
    // 20.00 shortens to 20 and 7.70 to 7.7; the test for a point stops 20 from becoming 2.
    while (rate.contains('.') && (rate.endsWith('0') || rate.endsWith('.')))
        rate.chop(1);
    if (row.category == QLatin1String("S"))
        return fill(text(tr, "pdf.tax_rate_row"), {format_decimal_text(rate, locale)});
    const QByteArray key = "vat.category_" + row.category.toLower().toLatin1();
    QString name = text(tr, key.constData());
    const QString why = !row.reason.trimmed().isEmpty() ? row.reason.trimmed() : row.reason_code;
    return why.isEmpty() ? name : fill(text(tr, "pdf.tax_ground_row"), {name, why});
}

QString age_name(const Translate& tr, int bracket)
{
    static const char* keys[] = {"report.age_0_30", "report.age_31_60", "report.age_61_90", "report.age_over_90"};
    return text(tr, keys[std::clamp(bracket, 0, 3)]);
}

QString client_name(const Translate& tr, const QString& client)
{
    return client.trimmed().isEmpty() ? text(tr, "report.no_client") : client;
}

} // namespace report_texts

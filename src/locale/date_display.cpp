#include "locale/date_display.h"

#include "locale/currency_helpers.h"

#include <QLocale>

namespace {
bool is_field(QChar c) { return c == 'd' || c == 'M' || c == 'y'; }
} // namespace

QString date_display_format(const QString& language)
{
    const QString shortest = QLocale(locale_for_language(language)).dateFormat(QLocale::ShortFormat);
    // The fields in the locale's order, and what stands between the first two.
    QString order;
    QString separator;
    for (int i = 0; i < shortest.size(); ++i) {
        const QChar c = shortest[i];
        if (!is_field(c))
            continue;
        if (!order.contains(c))
            order += c;
        if (order.size() == 1 && separator.isEmpty()) {
            int j = i;
            while (j < shortest.size() && shortest[j] == c)
                ++j;
            while (j < shortest.size() && !is_field(shortest[j]))
                separator += shortest[j++];
        }
    }
    if (order.size() != 3 || separator.isEmpty())
        return "MM/dd/yyyy";
    QStringList fields;
    for (const QChar c : order)
        fields << (c == 'y' ? QStringLiteral("yyyy") : QString(2, c));
    return fields.join(separator);
}

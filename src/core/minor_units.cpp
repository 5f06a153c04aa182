#include "core/minor_units.h"

#include <QSet>

int minor_units(const QString& currency)
{
    // ISO 4217's exceptions; every other code has two decimals. Display data
    // such as CLDR's (RSD 0, HUF 0) is not used: it would show other figures
    // than the invoice adds up.
    static const QSet<QString> none{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
                                    "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF"};
    static const QSet<QString> three{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
    if (none.contains(currency))
        return 0;
    if (three.contains(currency))
        return 3;
    if (currency == "CLF" || currency == "UYW")
        return 4;
    return 2;
}

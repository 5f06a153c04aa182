// Placeholder: amount formatting is being written.
#include "currency_helpers.h"
// The match is exact and case-sensitive: "sr" gives sr_RS, while "SR", "sr_RS" or an empty code
// falls through to en_US.
QString locale_for_language(const QString& l)
{
    if (l == "sr") return "sr_RS";
    if (l == "de") return "de_DE";
    if (l == "es") return "es_ES";
    if (l == "zh") return "zh_CN";
    return "en_US";
}
int _minor_units(const QString&) { return 2; }
std::string _round_amount(double a, const QString&) { return QString::number(a, 'f', 2).toStdString(); }
// The cast selects the double overload; without it the call would pick this function again and
// recurse without end.
std::string _round_amount(long long a, const QString& c) { return _round_amount(double(a), c); }
QString format_amount(double a, const QString& c, const QString&, bool) { return QString::fromStdString(_round_amount(a, c)) + " " + c; }
QString format_amount(long long a, const QString& c, const QString& l, bool s) { return format_amount(double(a), c, l, s); }
QString format_number(double v, const QString&) { return QString::number(v); }
QString format_number(long long v, const QString&) { return QString::number(v); }

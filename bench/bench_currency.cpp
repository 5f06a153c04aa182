// format_amount over mixed currencies and locales, beside one prepared ICU
// currency formatter doing the same number of calls.
#include "bench_support.h"
#include "locale/currency_helpers.h"

#include <QStringList>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int calls = 100000;
constexpr int rounds = 3;

std::vector<double> amounts()
{
    std::vector<double> result;
    result.reserve(calls);
    // The multiplication runs in int: at 100,000 calls it peaks at 99,999 * 7919 = 791,892,081,
    // but past about 271,000 calls it would overflow. Signs alternate and the added half cent
    // leaves a third decimal to round: i = 1 gives -79.19 + 0.005 = -79.185, i = 2 gives 158.385.
    for (int i = 0; i < calls; ++i)
        result.push_back((i % 2 ? -1 : 1) * (i * 7919 % 99999999) / 100.0 + 0.005);
    return result;
}

}  // namespace

int main()
{
    // Eleven currencies and five locales share no factor, so stepping both by i reaches all 55
    // pairs; with ten currencies only ten pairs would occur.
    const QStringList currencies = {"USD", "EUR", "JPY", "RSD", "CNY", "KWD", "GBP", "CHF", "HUF", "BHD", "ZZZ"};
    const QStringList locales = {"en_US", "de_DE", "zh_CN", "sr_RS", "es_ES"};
    const std::vector<double> values = amounts();
    // Collects the text lengths and is printed at the end, so the compiler can't drop the
    // formatting as unused work.
    long long sink = 0;

    // Each (currency, locale) formatter is built once, in the first round; best of three rounds counts.
    const double ours = best_of(rounds, [&] {
        for (int i = 0; i < calls; ++i)
            sink += format_amount(values[i], currencies[i % currencies.size()], locales[i % locales.size()]).size();
    });

    // ICU calls do nothing once status holds a failure, so one check after the loops covers them
    // all.
    UErrorCode status = U_ZERO_ERROR;
    const auto prepared = icu::number::NumberFormatter::withLocale("de_DE").unit(icu::CurrencyUnit(u"EUR", status));
    const double bare = best_of(rounds, [&] {
        for (int i = 0; i < calls; ++i) {
            const auto formatted = prepared.formatDouble(values[i], status);
            const icu::UnicodeString text = formatted.toTempString(status);
            sink += QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length()).size();
        }
    });
    if (U_FAILURE(status)) {
        std::printf("ICU failed: %s\n", u_errorName(status));
        return 1;
    }

    std::printf("format_amount, %d calls (%lld currencies x %lld locales): %.1f ms (%.2f us/call)\n", calls,
                static_cast<long long>(currencies.size()), static_cast<long long>(locales.size()), ours * 1e3,
                ours * 1e6 / calls);
    std::printf("one prepared ICU formatter, %d calls:              %.1f ms (%.2f us/call)\n", calls, bare * 1e3,
                bare * 1e6 / calls);
    std::printf("ratio: %.2fx (goal at most 2x)   [sink %lld]\n", ours / bare, sink);
    return 0;
}

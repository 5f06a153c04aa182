#pragma once
// An amount in Chinese capital numerals (大写), as Chinese business documents
// and bank forms write it beside the figures so that none can be altered.
#include <QString>

// `minor` units of a currency with `places` decimals, with the currency's
// Chinese name first: "人民币壹仟捌佰伍拾贰元零玖分", "欧元壹拾元整". The
// whole units by ICU's financial spell-out, a leading 拾 written 壹拾; then
// 角 and 分 (a zero 角 before a 分 as 零), or 整 where none follow. A negative
// amount is preceded by 负. Empty when ICU cannot spell it.
QString chinese_capital_amount(long long minor, int places, const QString& currency);

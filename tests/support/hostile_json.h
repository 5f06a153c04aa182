#pragma once
// Damaged or hand-edited files that every reader must refuse with a reason,
// never crash on, and never misread: each is a well-formed file of the reader's
// kind (`before` + a value + `after`) with one fault.

#include <QByteArray>
#include <QList>
#include <QString>

struct HostileText {
    const char* name;
    QByteArray text;
    QString reason; // a part of the reason given
};

inline QList<HostileText> hostile_json_texts(const QByteArray& before, const QByteArray& after)
{
    const auto with = [&](const QByteArray& value) { return before + value + after; };
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    return {
        {"nested 300 deep", with(nested(300)), "nested deeper than 256 levels"},
        {"nested 100,000 deep", with(nested(100000)), "nested deeper than 256 levels"},
        {"lone low surrogate", with(R"("Caf\udc00e")"), "lone surrogate"},
        {"lone high surrogate", with(R"("Caf\ud800e")"), "surrogate pair in string is invalid"},
        {"number beyond the double range", with("2e308"), "Number too big to be stored in double"},
        {"seventy nines then 5e300", with(QByteArray(70, '9') + "5e300"), "Number too big to be stored in double"},
        {"NUL, then a second value", with("1") + QByteArray(1, '\0') + with("2"), "NUL byte"},
        {"text after the value", with("1") + " x", "must not be followed by other values"},
    };
}

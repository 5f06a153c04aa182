#pragma once
// Numbers as a user types them: in the interface language's form, with its
// decimal mark and grouping ("1.250,50" in German and Serbian, "1,250.50" in
// English), read by ICU, whose strict reading refuses groups in the wrong
// places ("1.25" is no German number). Where the locale's reading fails and
// the text cannot be misread, the plain form with the other mark as the only
// separator is taken too ("24.90" in German, "24,90" in English). The one
// reader of every number typed into the program's boxes and cells.

#include <QString>

#include <optional>
#include <string>

// The number `text` names, as exact decimal text ("1250.5", "-3", "0.125"),
// or nothing when it is no number in `locale` (nor plainly): the value as typed,
// with no binary rounding on the way.
std::optional<std::string> read_typed_decimal(const QString& text, const QString& locale);
// The same as the double nearest to it.
std::optional<double> read_typed_number(const QString& text, const QString& locale);

// How far `text` is from a number in `locale`: one already, one that more
// typing may make ("", "-", "1.", "1.25" on the way to "1.250"), or none.
enum class TypedState { Number, Partial, Refused };
TypedState typed_state(const QString& text, const QString& locale);

// How many decimals `text`, read as a number in `locale`, was typed with.
int typed_decimals(const QString& text, const QString& locale);

// `value` as a box shows it in `locale`: with `decimals` decimals, grouped as the
// locale groups ("1.250,50"); with `trim`, without trailing zeros ("1,5", "2").
QString typed_number_text(double value, int decimals, const QString& locale, bool trim = false);

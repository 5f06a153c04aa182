#pragma once
#include <QString>

// The interface font follows the interface language. A Chinese interface is set
// in the face the system gives Chinese text, its Latin letters and its bold
// included, as Chinese desktops set theirs: every label from one face, and bold
// drawn from it rather than from a second face of several megabytes.
// In every language the emoji face is named right after the text face, so that
// the 🔄 of the refresh buttons finds it at once: otherwise Qt matches face after
// face of its fallback list (over 200 with the Noto fonts), some 9 ms of a start.
namespace interface_font {

// Sets the application's font for `language` (a language code); any other
// language than Chinese gets back the font the application had at the first call.
// Without a widget application it does nothing.
void follow(const QString& language);

} // namespace interface_font

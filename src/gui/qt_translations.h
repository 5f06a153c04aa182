#pragma once
#include <QString>

// Qt's own texts (the standard buttons of message boxes and dialogs, the file
// dialog, the context menus of text fields) in the interface language.
namespace qt_translations {

// Replaces the process's translator of Qt's own texts with the one of `language`
// (a language code). English, and a language without a translation, leave Qt's
// English texts. Needs the application object; without one it does nothing.
// Returns whether a translation was installed.
bool install(const QString& language);

} // namespace qt_translations

// Our own widgets translate through the program's translator, so the project
// builds with QT_NO_TRANSLATION; this file alone needs Qt's translator class.
#undef QT_NO_TRANSLATION

#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

// The resource lives in a static library: pull its registration in by name.
static void init_qt_translation_resources() { Q_INIT_RESOURCE(qt_translations); }

namespace qt_translations {

namespace {

std::unique_ptr<QTranslator>& current()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Loads Qt's catalogue for `language`: the system's (Debian qttranslations5-l10n),
// or ours for the languages the system has none of.
std::unique_ptr<QTranslator> load(const QString& language)
{
    auto translator = std::make_unique<QTranslator>();
    if (language == "sr") {
        init_qt_translation_resources();
        if (translator->load(":/qt_translations/qtbase_sr.qm"))
            return translator;
        return nullptr;
    }
    const QString system_name = language == "zh" ? QStringLiteral("zh_CN") : language;
    if (language == "de" || language == "es" || language == "zh") {
        if (translator->load("qtbase_" + system_name, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            return translator;
    }
    return nullptr;
}

} // namespace

bool install(const QString& language)
{
    if (!QCoreApplication::instance())
        return false;
    if (current()) {
        QCoreApplication::removeTranslator(current().get());
        current().reset();
    }
    current() = load(language);
    return current() && QCoreApplication::installTranslator(current().get());
}

} // namespace qt_translations

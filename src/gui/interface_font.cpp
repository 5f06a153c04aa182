#include "gui/interface_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <optional>
#include <utility>

namespace interface_font {

namespace {

// The face fontconfig gives sans-serif text in Simplified Chinese. Qt's own
// fallback follows the process's locale, which on a desktop in another language
// takes the Japanese forms of the same characters.
std::optional<QFont> chinese_face(const QFont& desktop)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!pattern)
        return std::nullopt;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    std::optional<QFont> font;
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    FcCharSet* characters = nullptr;
    // A system without a Chinese font matches a Latin one: the desktop's font then stays.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
        && FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch
        && FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch
        && FcCharSetHasChar(characters, U'中') && FcCharSetHasChar(characters, U'A')) {
        font = desktop;
        font->setFamily(QString::fromUtf8(reinterpret_cast<const char*>(family)));
        // Named with its own style, so that bold is this face emboldened, not
        // the family's bold face loaded beside it.
        font->setStyleName(QString::fromUtf8(reinterpret_cast<const char*>(style)));
    }
    FcPatternDestroy(match);
    return font;
}

} // namespace

void follow(const QString& language)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static const QFont desktop = QApplication::font();
    // Matched once, when first wanted.
    static bool matched = false;
    static std::optional<QFont> chinese;
    if (language == "zh" && !std::exchange(matched, true))
        chinese = chinese_face(desktop);
    const QFont& wanted = language == "zh" && chinese ? *chinese : desktop;
    const QFont current = QApplication::font();
    if (current == wanted && current.styleName() == wanted.styleName())
        return;
    QApplication::setFont(wanted);
    // A widget with a style sheet took its font whole when polished and keeps
    // it through the change: polished again, it takes the new family.
    for (QWidget* widget : QApplication::allWidgets())
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
}

} // namespace interface_font

#include "gui/interface_font.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace interface_font {

namespace {

struct Face {
    QString family;
    QString style;
};

// The face fontconfig gives `request`, when it holds every one of `needed`.
// A system without such a face matches another one, which is then refused.
std::optional<Face> matched_face(const char* request, std::initializer_list<char32_t> needed)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    if (!pattern)
        return std::nullopt;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    std::optional<Face> face;
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    FcCharSet* characters = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
        && FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch
        && FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch
        && std::all_of(needed.begin(), needed.end(),
                       [characters](char32_t c) { return FcCharSetHasChar(characters, c); })) {
        face = Face{QString::fromUtf8(reinterpret_cast<const char*>(family)),
                    QString::fromUtf8(reinterpret_cast<const char*>(style))};
    }
    FcPatternDestroy(match);
    return face;
}

// The desktop's font in the face fontconfig gives sans-serif text in Simplified
// Chinese. Qt's own fallback follows the process's locale, which on a desktop in
// another language takes the Japanese forms of the same characters.
std::optional<QFont> chinese_font(const QFont& desktop)
{
    const std::optional<Face> face = matched_face("sans-serif:lang=zh-cn", {U'中', U'A'});
    if (!face)
        return std::nullopt;
    QFont font = desktop;
    font.setFamily(face->family);
    // Named with its own style, so that bold is this face emboldened, not the
    // family's bold face loaded beside it.
    font.setStyleName(face->style);
    return font;
}

// `font` with the emoji face after its own. Its own is named as resolved: an
// alias, which Qt looks up only as the sole family, would leave the emoji face first.
QFont with_emoji(QFont font)
{
    static const std::optional<Face> emoji = matched_face("emoji", {U'🔄'});
    if (emoji)
        font.setFamilies({QFontInfo(font).family(), emoji->family});
    return font;
}

} // namespace

void follow(const QString& language)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static const QFont desktop = QApplication::font();
    static const QFont desktop_with_emoji = with_emoji(desktop);
    // Matched once, when first wanted.
    static bool matched = false;
    static std::optional<QFont> chinese;
    if (language == "zh" && !std::exchange(matched, true))
        if (const std::optional<QFont> font = chinese_font(desktop))
            chinese = with_emoji(*font);
    const QFont& wanted = language == "zh" && chinese ? *chinese : desktop_with_emoji;
    const QFont current = QApplication::font();
    if (current == wanted && current.styleName() == wanted.styleName() && current.families() == wanted.families())
        return;
    QApplication::setFont(wanted);
    // A widget with a style sheet took its font whole when polished and keeps
    // it through the change: polished again, it takes the new family.
    for (QWidget* widget : QApplication::allWidgets())
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
}

} // namespace interface_font

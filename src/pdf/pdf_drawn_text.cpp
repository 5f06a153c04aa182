/*
 * Records which characters and glyphs each font face has drawn, so that the fonts can later be
 * written with their uses and their text read back. Plain text goes through note_drawn, which
 * marks characters; shaped runs go through note_shaped, which gathers glyphs, the text each one
 * stands for and the runs that must spell out their own text. Both add to state kept per face.
 * take_uses turns that state into one list and moves the shaped parts out, so it belongs after the
 * last noted text.
 */
#include "pdf/pdf_drawn_text.h"

#include <algorithm>

namespace pdf {

void DrawnText::note_drawn(Face face, const QString& text)
{
    auto& bmp = drawn_bmp[size_t(face)];
    // The 65536 flags are set up only once a face draws something, so an unused face stays empty
    // and costs take_uses no scan.
    if (bmp.empty())
        bmp.assign(0x10000, false);
    const QChar* chars = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        if (chars[i].isHighSurrogate() && i + 1 < text.size()) {
            drawn_other[size_t(face)].insert(QChar::surrogateToUcs4(chars[i], chars[i + 1]));
            ++i;
        } else {
            bmp[chars[i].unicode()] = true;
        }
    }
}

void DrawnText::note_shaped(Face face, const QString& text, const ShapedRun& run, bool right_to_left)
{
    ShapedUse& use = shaped[size_t(face)];
    // Every run takes a number, even one that needs no actual text, because actual_text is keyed
    // by it.
    const int index = use.runs++;
    for (const quint32 glyph : run.glyphs) {
        if (glyph && !use.seen.contains(glyph)) { // glyph 0 is the writer's own first glyph
            use.seen.insert(glyph);
            use.order.push_back(glyph);
        }
    }
    const int count = run.glyphs.size();
    bool plain = true; // every cluster one letter drawn by one glyph
    std::vector<int> starts(run.clusters);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (size_t k = 0; k < starts.size(); ++k) {
        const int start = starts[k];
        // A cluster's letters reach to the next distinct start: clusters 0, 0, 2 over three UTF-16
        // units give the spans 0-2 and 2-3.
        const int end = k + 1 < starts.size() ? starts[k + 1] : int(text.size());
        std::vector<int> glyphs; // of the cluster, in reading order
        for (int g = 0; g < count; ++g) {
            if (run.clusters[size_t(g)] == start)
                glyphs.push_back(g);
        }
        if (right_to_left)
            std::reverse(glyphs.begin(), glyphs.end());
        const QVector<uint> letters = text.mid(start, end - start).toUcs4();
        plain = plain && glyphs.size() == 1 && letters.size() == 1;
        std::vector<bool> taken(size_t(letters.size()), false);
        std::vector<QString> meaning(glyphs.size());
        for (size_t g = 0; g < glyphs.size(); ++g) {
            for (int l = 0; l < letters.size(); ++l) {
                if (!taken[size_t(l)] && fonts.glyph_of(face, letters[l]) == run.glyphs[glyphs[g]]) {
                    taken[size_t(l)] = true;
                    meaning[g] = QString::fromUcs4(&letters[l], 1);
                    break;
                }
            }
        }
        QString rest;
        for (int l = 0; l < letters.size(); ++l) {
            if (!taken[size_t(l)])
                rest += QString::fromUcs4(&letters[l], 1);
        }
        // Letters that no glyph matched go to the first glyph without a meaning, else to the last.
        // For "fi" drawn as one ligature neither letter matches, so that glyph takes "fi"; the run
        // is not plain and keeps its actual text.
        if (!rest.isEmpty() && !glyphs.empty()) {
            const auto bare
                = std::find_if(meaning.begin(), meaning.end(), [](const QString& m) { return m.isEmpty(); });
            (bare != meaning.end() ? *bare : meaning.back()) += rest;
        }
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const quint32 glyph = run.glyphs[glyphs[g]];
            // The first meaning of a glyph stays for the whole face; a later left-to-right run
            // that means another is caught below, where spelled differs from text.
            if (!meaning[g].isEmpty() && !use.text.contains(glyph))
                use.text.insert(glyph, meaning[g]);
        }
    }
    QString spelled;
    for (int g = 0; g < count; ++g)
        spelled += use.text.value(run.glyphs[right_to_left ? count - 1 - g : g]);
    // Where glyphs and letters do not pair off, readers place the letters by
    // the glyphs (a gap for a glyph without one), so the run says its text.
    // Readers put right-to-left glyphs into reading order themselves, and
    // would turn a whole right-to-left text back once more: not for those.
    if (!right_to_left && (!plain || spelled != text))
        use.actual_text[index] = text;
}

std::vector<FaceUse> DrawnText::take_uses()
{
    std::vector<FaceUse> uses;
    for (int f = 0; f < face_count; ++f) {
        const Face face = Face(f);
        FaceUse use{fonts.postscript_name(face), fonts.raw(face), drawn_other[size_t(f)], {}, {}, 0, {}};
        const auto& bmp = drawn_bmp[size_t(f)];
        for (char32_t c = 0; c < bmp.size(); ++c) {
            if (bmp[c])
                use.chars.insert(c);
        }
        ShapedUse& used = shaped[size_t(f)];
        use.glyphs = std::move(used.order);
        use.glyph_text = std::move(used.text);
        use.runs = used.runs;
        use.actual_text = std::move(used.actual_text);
        // A face with neither characters nor runs is left out.
        if (!use.chars.isEmpty() || use.runs > 0)
            uses.push_back(std::move(use));
    }
    return uses;
}

} // namespace pdf

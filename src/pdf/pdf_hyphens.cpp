#include "pdf/pdf_hyphens.h"

#include <QFile>
#include <QHash>
#include <QTextCodec>

#include <hyphen.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace pdf {

namespace {

struct DictFree {
    void operator()(HyphenDict* dict) const { hnj_hyphen_free(dict); }
};

// Debian's file for each language; Serbian in Latin letters, as the page writes it.
QString pattern_file(const QString& language)
{
    static const QHash<QString, QString> files{{"de", "hyph_de_DE.dic"}, {"es", "hyph_es_ES.dic"},
        {"en", "hyph_en_GB.dic"}, {"sr", "hyph_sr-Latn_RS.dic"}};
    const QString file = files.value(language);
    return file.isEmpty() ? QString() : QStringLiteral("/usr/share/hyphen/") + file;
}

// Loaded once per language and kept for the process; null without patterns.
HyphenDict* dictionary(const QString& language)
{
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<HyphenDict>> loaded;
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = loaded.constFind(language);
    if (known != loaded.constEnd())
        return known->get();
    const QString path = pattern_file(language);
    std::shared_ptr<HyphenDict> dict;
    if (!path.isEmpty() && QFile::exists(path))
        dict.reset(hnj_hyphen_load(QFile::encodeName(path).constData()), DictFree{});
    loaded.insert(language, dict);
    return dict.get();
}

} // namespace

std::vector<int> hyphen_points(const QString& word, const QString& language)
{
    std::vector<int> points;
    HyphenDict* dict = dictionary(language);
    if (!dict)
        return points;
    // The letters of the word; punctuation around them stays with them.
    int first = 0, last = int(word.size());
    while (first < last && !word.at(first).isLetter())
        ++first;
    while (last > first && !word.at(last - 1).isLetter())
        --last;
    const QString letters = word.mid(first, last - first).toLower();
    if (letters.size() < 4 || letters.size() > 100)
        return points;
    for (const QChar c : letters)
        if (!c.isLetter())
            return points; // a compound of letters and digits is left as it is
    // The patterns' own encoding.
    QByteArray bytes;
    std::vector<int> unit_of_byte; // the UTF-16 unit each byte ends
    if (dict->utf8) {
        for (int i = 0; i < letters.size(); ++i) {
            const QByteArray one = QString(letters.at(i)).toUtf8();
            bytes += one;
            unit_of_byte.insert(unit_of_byte.end(), size_t(one.size()), i);
        }
    } else {
        // A one-byte set (German's ISO 8859-1, Serbian Latin's 8859-2).
        QTextCodec* codec = QTextCodec::codecForName(dict->cset);
        if (!codec || !codec->canEncode(letters))
            return points;
        bytes = codec->fromUnicode(letters);
        if (bytes.size() != letters.size())
            return points;
        for (int i = 0; i < letters.size(); ++i)
            unit_of_byte.push_back(i);
    }
    std::vector<char> hyphens(size_t(bytes.size()) + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    if (hnj_hyphen_hyphenate2(dict, bytes.constData(), int(bytes.size()), hyphens.data(), nullptr, &rep, &pos, &cut)
        == 0) {
        for (int b = 0; b + 1 < bytes.size(); ++b) {
            // An odd digit after a byte: a break may follow; a replacement
            // (old German "ck" to "k-k") is not taken, the word breaks as written.
            if ((hyphens[size_t(b)] & 1) && !(rep && rep[b])) {
                const int unit = unit_of_byte[size_t(b)];
                if (b + 1 < bytes.size() && unit_of_byte[size_t(b + 1)] != unit)
                    points.push_back(first + unit + 1);
            }
        }
    }
    if (rep) {
        for (int b = 0; b < bytes.size(); ++b)
            std::free(rep[b]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return points;
}

} // namespace pdf

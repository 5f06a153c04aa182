// Feeds any bytes to the mending of QPdfWriter's output, as if Qt had written
// them, with a face drawn by Qt named "F" and one drawn as glyph runs named "G".
// Whatever it does not recognise must be refused or kept; the sanitizers catch
// the rest.
#include "pdf/pdf_mend.h"

#include <QtGlobal>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // qUncompress warns on every broken stream.
    static const bool quiet = (qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}), true);
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    static const std::vector<pdf::FaceUse> uses{
        {"F", QRawFont(), {U'A', U'\u65e5'}, {}, {}, 0, {}},
        {"G", QRawFont(), {}, {3, 7}, {{3, QStringLiteral("a")}, {7, QStringLiteral("bc")}}, 2, {{1, QStringLiteral("cb")}}}};
    QByteArray pdf(reinterpret_cast<const char*>(data), int(size));
    (void)pdf::mend_pdf(pdf, uses);
    return 0;
}

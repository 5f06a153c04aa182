/*
 * Turns a picture into 8-bit grey, has zbar look for QR symbols alone, and returns the data of
 * each symbol found.
 */
#include "qr_decode.h"

#include <zbar.h>

QList<QByteArray> decoded_qr_codes(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1); // bytes as stored, no re-encoding
    QByteArray pixels;
    // QImage pads its rows to a multiple of four bytes, while Y800 wants them packed: a row 5
    // pixels wide gives 5 bytes here, not 8.
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    zbar::Image frame(image.width(), image.height(), "Y800", pixels.constData(), pixels.size());
    scanner.scan(frame);
    QList<QByteArray> found;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol)
        found << QByteArray::fromStdString(symbol->get_data());
    return found;
}

#pragma once
// Payment codes read back from a picture with zbar.

#include <QByteArray>
#include <QImage>
#include <QList>

// Every QR symbol zbar finds in the image, as the raw bytes it holds.
QList<QByteArray> decoded_qr_codes(const QImage& image);

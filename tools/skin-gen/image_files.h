#pragma once
// Writers for the three file formats the skin needs. The runtime's readers are strict about
// the details (24-bit bitmaps, bottom-up rows, baseline JPEG), so they are written here by hand
// instead of through Qt's plugins, whose output format we would not control.

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

namespace skingen {

// A Windows bitmap, 24 bits per pixel, bottom-up: exact pixels for masks and thumbs.
[[nodiscard]] bool WriteBmp24(const QImage& image, const QString& path);

// A Windows bitmap of two colours at 8 bits per pixel: a mask a third the size of WriteBmp24's,
// which counts at twice the width and height. Every pixel not `ink` is written as `paper`.
[[nodiscard]] bool WriteBmp8TwoColour(const QImage& image, QColor ink, QColor paper,
                                      const QString& path);

// A baseline JPEG without chroma subsampling, so thin highlight lines stay sharp.
[[nodiscard]] bool WriteJpeg(const QImage& image, const QString& path, int quality);

// A multi-size icon: one 32-bit entry per image, each with its 1-bit AND mask.
[[nodiscard]] bool WriteIco(const std::vector<QImage>& images, const QString& path);

}  // namespace skingen

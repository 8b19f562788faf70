/*
 * Turns the icon bytes built into the executable into a QIcon, adding every image the ICO data
 * holds.
 */
#include "platform/qt/qt_builtin_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>

namespace qv {

QIcon BuiltInIcon() {
  const std::span<const unsigned char> bytes = BuiltInIconBytes();
  // Wraps the bytes without copying; the span stays valid through the read inside this call.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "ico");
  return ReadIconSizes(reader);
}

QIcon ReadIconSizes(QImageReader& reader) {
  QIcon icon;
  QImage image;
  // Stops at the first failed read or the last image; null images are skipped, so unreadable data
  // yields a null icon.
  while (reader.read(&image)) {
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    if (!reader.jumpToNextImage()) break;
  }
  return icon;
}

}  // namespace qv

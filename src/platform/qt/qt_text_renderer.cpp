#include "platform/qt/qt_text_renderer.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace qv {
namespace {

// Skins were drawn at 96 dots per inch: a point size becomes the same pixel height there.
int PixelHeight(int points) {
  return (points * 96 + 36) / 72;
}

QFont ToQFont(const TextFont& font) {
  QFont qfont(QString::fromStdString(font.name));
  qfont.setPixelSize(PixelHeight(font.sizePt > 0 ? font.sizePt : 8));
  qfont.setBold((font.style & kFontBold) != 0);
  qfont.setItalic((font.style & kFontItalic) != 0);
  qfont.setUnderline((font.style & kFontUnderline) != 0);
  qfont.setStrikeOut((font.style & kFontStrikeOut) != 0);
  return qfont;
}

QColor ToQColor(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QRect ToQRect(const PixelRect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

int HorizontalFlags(unsigned format) {
  if ((format & kTextAlignCenter) != 0) return Qt::AlignHCenter;
  if ((format & kTextAlignRight) != 0) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// Single-line text never wraps, whatever else is asked.
bool Wraps(unsigned format) {
  return (format & kTextWordBreak) != 0 && (format & kTextSingleLine) == 0;
}

// Qt flags for one formatted block: lines break at line feeds unless single-line, and at
// word boundaries with word break; '&' marks a mnemonic unless no-prefix.
int LayoutFlags(unsigned format) {
  int flags = HorizontalFlags(format);
  if (Wraps(format)) flags |= Qt::TextWordWrap;
  if ((format & kTextSingleLine) != 0) flags |= Qt::TextSingleLine;
  flags |= (format & kTextNoPrefix) != 0 ? 0 : Qt::TextShowMnemonic;
  return flags;
}

// The text as laid out: with end ellipsis and no word break, each line too wide is cut.
QString Shaped(const QFontMetrics& metrics, const QString& text, int width, unsigned format) {
  if ((format & kTextEndEllipsis) == 0 || Wraps(format)) return text;
  const bool single = (format & kTextSingleLine) != 0;
  QStringList lines = single ? QStringList{text} : text.split(u'\n');
  for (QString& line : lines) {
    int textFlags = single ? Qt::TextSingleLine : 0;
    // A prefix '&' takes no room, so it must not count toward the cut.
    if ((format & kTextNoPrefix) == 0) textFlags |= Qt::TextShowMnemonic;
    line = metrics.elidedText(line, Qt::ElideRight, width, textFlags);
  }
  return lines.join(u'\n');
}

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtTextRenderer::Draw(const PictureView& picture, const PixelRect& rect,
                          std::u16string_view text, const TextFont& font, unsigned format) {
  if (picture.bits == nullptr || rect.Empty() || text.empty()) return;
  QImage image(picture.bits, picture.width, picture.height, picture.stride, QImage::Format_BGR888);
  // Placed in the picture's coordinates, drawn at its pixels: sharp text on a finer picture.
  image.setDevicePixelRatio(picture.scale);
  const QFont qfont = ToQFont(font);
  // The metrics that measure are the ones that draw: same font, same device.
  const QFontMetrics metrics(qfont, &image);
  const QRect box = ToQRect(rect);
  const QString shaped = Shaped(metrics, ToQString(text), box.width(), format);

  int flags = LayoutFlags(format);
  if ((format & kTextVCenter) != 0 && (format & kTextSingleLine) != 0) {
    flags |= Qt::AlignVCenter;
  } else {
    flags |= Qt::AlignTop;
  }
  QPainter painter(&image);
  painter.setClipRect(box & QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()));
  painter.setFont(qfont);
  painter.setPen(ToQColor(font.colour));
  painter.drawText(box, flags, shaped);
}

PixelSize QtTextRenderer::Measure(const PixelRect& rect, std::u16string_view text,
                                  const TextFont& font, unsigned format) {
  if (text.empty()) return {};
  // A device of the pictures' kind, so that measuring matches drawing.
  static const QImage device(1, 1, QImage::Format_BGR888);
  const QFont qfont = ToQFont(font);
  const QFontMetrics metrics(qfont, &device);
  const QRect box(0, 0, Wraps(format) ? rect.Width() : 1 << 20, 1 << 20);
  const QRect used = metrics.boundingRect(box, LayoutFlags(format) | Qt::AlignTop, ToQString(text));
  return {.width = used.width(), .height = used.height()};
}

}  // namespace qv

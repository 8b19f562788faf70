#include "platform/qt/qt_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace qv {

std::vector<std::string> QtFonts::Families() const {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
  return names;
}

std::string QtFonts::ResolvedFamily(const std::string& face) const {
  // fontconfig substitutes metric-compatible families ("Arial" becomes Liberation Sans);
  // QFontInfo tells which one it picked.
  return QFontInfo(QFont(QString::fromStdString(face))).family().toStdString();
}

std::optional<int> QtFonts::AddPrivateFont(const std::string& path) {
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
  if (id < 0) return std::nullopt;
  if (QFontDatabase::applicationFontFamilies(id).isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return std::nullopt;
  }
  return id;
}

void QtFonts::RemovePrivateFont(int handle) {
  QFontDatabase::removeApplicationFont(handle);
}

}  // namespace qv

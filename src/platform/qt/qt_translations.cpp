#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace qv {
namespace {

// The locale itself first, then its language: "pt_PT" falls back to "pt".
bool LoadCatalogue(QTranslator& translator, std::string_view locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QString name = QString::fromUtf8(locale.data(), static_cast<qsizetype>(locale.size()));
  if (name.isEmpty()) return false;
  if (translator.load(QStringLiteral("qtbase_") + name, folder)) return true;
  const qsizetype separator = name.indexOf(u'_');
  return separator > 0 && translator.load(QStringLiteral("qtbase_") + name.left(separator), folder);
}

}  // namespace

QtTranslations::QtTranslations() : translator_(std::make_unique<QTranslator>()) {}

QtTranslations::~QtTranslations() {
  if (installed_) QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslations::Use(std::string_view locale) {
  // Widgets made from now on take the new texts; a catalogue replaced while installed would
  // leave Qt with a stale one, so it goes out first.
  if (installed_) QCoreApplication::removeTranslator(translator_.get());
  installed_ =
      LoadCatalogue(*translator_, locale) && QCoreApplication::installTranslator(translator_.get());
  return installed_;
}

}  // namespace qv

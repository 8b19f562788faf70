// Qt's own texts follow the program's language: the file dialogs' buttons and labels come from
// the catalogue of the chosen locale, and stay English where Qt has none.

#include "platform/qt/qt_translations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "platform/qt/qt_dialogs.h"

namespace qv {
namespace {

// Every text the dialog shows on its buttons and labels.
QStringList DialogTexts(FileDialogMode mode) {
  const auto dialog = MakeFileDialog({.defaultExtension = ".pro",
                                      .filter = "Gaming Mouse Profile|*.pro",
                                      .initialFolder = {},
                                      .initialFile = {},
                                      .executablesInFirstFilter = false},
                                     mode, nullptr);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  QStringList texts;
  for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    texts << button->text().remove(u'&');
  }
  for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text().remove(u'&');
  return texts;
}

bool Shows(const QStringList& texts, const QString& text) {
  for (const QString& t : texts) {
    if (t.startsWith(text)) return true;
  }
  return false;
}

TEST(QtTranslations, fileDialogs_speakTheChosenLanguage) {
  QtTranslations translations;
  const struct {
    const char* locale;
    bool catalogue;
    QString cancel, open, fileName;
  } cases[] = {
      {"fr", true, "Annuler", "Ouvrir", "Nom de fichier"},
      {"es", true, "Cancelar", "Abrir", "Nombre de fichero"},
      {"fr_CA", true, "Annuler", "Ouvrir", "Nom de fichier"},  // the language's catalogue
      {"el", false, "Cancel", "Open", "File name"},            // none installed: Qt's English
      {"en", false, "Cancel", "Open", "File name"},            // Qt's own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(translations.Use(c.locale), c.catalogue);
    const QStringList texts = DialogTexts(FileDialogMode::Open);
    EXPECT_TRUE(Shows(texts, c.cancel)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(Shows(texts, c.open)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(Shows(texts, c.fileName)) << texts.join(u'|').toStdString();
  }
}

TEST(QtTranslations, goneWithTheObject) {
  {
    QtTranslations translations;
    ASSERT_TRUE(translations.Use("de"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel");
  }
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel");
}

}  // namespace
}  // namespace qv

#pragma once
// Qt's own texts in the program's language: the buttons and labels of the file dialogs, the
// context menus of the edits. They come from the catalogues Qt installs (on Debian the
// qt6-translations-l10n package); where a language has none, Qt's English stays.

#include <memory>
#include <string>
#include <string_view>

class QTranslator;

namespace qv {

class QtTranslations {
 public:
  QtTranslations();
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // Takes the catalogue of `locale` ("fr", "pt_BR"; a catalogue of the language alone serves
  // a locale without its own). False, and Qt's English, when there is none.
  bool Use(std::string_view locale);

 private:
  std::unique_ptr<QTranslator> translator_;
  bool installed_ = false;
};

}  // namespace qv

#pragma once
// Every text on screen in the chosen language: the language menu, the UI font, the texts of
// the menus and of the skin controls, and the program's version.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "pages/main_pages.h"
#include "platform/fonts.h"
#include "shell/language_tables.h"
#include "shell/popup_menus.h"

namespace qv {

// The version of this build, from the project's version.
[[nodiscard]] std::string ProgramVersionText();

// One entry per offered language, in menu order, captioned with the language's own name and
// tagged with its index.
void BuildLanguageMenu(MenuTree& menu, const UiLanguage& language);

// The menu entries whose captions are language texts, with their TextIds.
struct MenuText {
  std::string_view entry;
  TextId text;
};
[[nodiscard]] std::span<const MenuText> TrayMenuTexts();
[[nodiscard]] std::span<const MenuText> ButtonMenuTexts();

struct UiTextTargets {
  MenuTree* trayMenu = nullptr;
  MenuTree* buttonMenu = nullptr;
  MainPages* pages = nullptr;
  // The receiver's firmware version while it is connected.
  std::optional<std::string> firmwareVersion;
};

void RefreshUiTexts(const UiLanguage& language, const UiTextTargets& targets);

// The Help page's firmware line: its caption and the version, or "---" without a receiver.
[[nodiscard]] std::string FirmwareVersionLine(const UiLanguage& language,
                                              const std::optional<std::string>& version);

// A language text with its "%1" replaced by the number: "Battery about 60 %".
[[nodiscard]] std::string LanguageTextWithNumber(const UiLanguage& language, TextId id, int number);

// The UI font: the language's face when installed, else a font file of the language added for
// this process, else the second face or the system language's faces.
class UiFont {
 public:
  // Chooses the face (and adds a font file when needed); none leaves the window's font as it is.
  [[nodiscard]] std::optional<std::string> SetupUiFont(Fonts& fonts,
                                                       const std::filesystem::path& fontFolder,
                                                       const UiLanguage& language);
  // At shut-down: a font file added at start is removed again.
  void Release(Fonts& fonts);
  [[nodiscard]] bool HasPrivateFont() const { return privateFont_.has_value(); }

 private:
  std::optional<int> privateFont_;
};

}  // namespace qv

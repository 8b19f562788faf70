// Texts and font of the user interface.

#include "shell/ui_texts.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/utf16.h"

namespace qv {
namespace {

// Each pair names a tray menu entry and the language text that becomes its caption; RefreshUiTexts
// walks this table, so an entry not listed here keeps its caption when the language changes.
constexpr std::array<MenuText, 3> kTrayMenuTexts = {
    {{"Config", 5}, {"Exit", 6}, {"Follow", kTextFollowGame}}};

// Pairs each button menu entry with its language text; all 47 captions are set again on every
// language change.
constexpr std::array<MenuText, 47> kButtonMenuTexts = {{
    {"MultiMedia", 8},
    {"MediaCenter", 22},
    {"PreviousTrack", 23},
    {"NextTrack", 24},
    {"PlayPause", 25},
    {"Stop", 26},
    {"Mute", 27},
    {"VolInc", 28},
    {"VolDec", 29},
    {"DpiCycle", 30},
    {"DpiInc", 31},
    {"DpiDec", 32},
    {"Editor", 11},
    {"Copy", 36},
    {"Cut", 37},
    {"New", 38},
    {"Open", 39},
    {"Paste", 40},
    {"Print", 41},
    {"Repeat", 42},
    {"Save", 43},
    {"SelectAll", 44},
    {"Cancel", 45},
    {"Window", 12},
    {"MyComputer", 46},
    {"WindowMail", 58},
    {"ACHome", 47},
    {"WindowWebSearch", 59},
    {"WindowFiles", 60},
    {"CloseWindow", 48},
    {"Search", 49},
    {"Max", 50},
    {"Min", 51},
    {"WindowGUI", 57},
    {"Desktop", 52},
    {"Execute", 53},
    {"MouseBtnLeft", 13},
    {"MouseBtnRight", 14},
    {"MouseBtnMid", 15},
    {"MouseBtnLDBClick", 16},
    {"KeyboardRepeat", 17},
    {"HotKey", 19},
    {"MouseBtn4B", 20},
    {"MouseBtn5F", 21},
    {"MouseBtnRepeat", 18},
    {"FireKey", 9},
    {"KeyDisable", 56},
}};

// A skin control, found by its name, and the language text that becomes its caption.
struct ControlText {
  std::string_view control;
  TextId text;
};

constexpr std::array<ControlText, 11> kMainSkinTexts = {{
    {"Buttons", 89},
    {"Sensitivity", 90},
    {"Help", 91},
    {"BUTTON_OK", 80},
    {"BUTTON_APPLY", 82},
    {"BUTTON_CANCEL", 81},
    {"Reset", 85},
    {"Load", 83},
    {"Save", 84},
    {"Language", 1},
    {"Caption Game Profile", 87},
}};

// Several controls share one text: the three slow captions all take text 107, and the three fast
// ones take text 108.
constexpr std::array<ControlText, 12> kSensitivityTexts = {{
    {"Enhance pointer precision", 103},
    {"Caption Polling Rate", 106},
    {"Caption Pointer Speed", 102},
    {"Caption Scroll speed", 104},
    {"Caption Double Click Speed", 105},
    {"Radio one page", 109},
    {"Caption Scroll speed slow", 107},
    {"Caption Pointer Speed slow", 107},
    {"Caption Double Click Speed slow", 107},
    {"Caption Scroll speed fast", 108},
    {"Caption Pointer Speed fast", 108},
    {"Caption Double Click Speed fast", 108},
}};

// Skin controls take UTF-16 text, so each UTF-8 language text is converted at this one point.
void SetText(TSkin& skin, std::string_view control, const std::string& text) {
  skin.SetButtonText(control, Utf8ToUtf16(text));
}

// Profile1 to Profile5 get the same text followed by a space and their number; for example,
// Profile3 shows text 88, a space and "3". Macro and Mode Settings are blanked. The version line
// joins text 86, ": " and this build's version.
void RefreshMainSkin(const UiLanguage& language, TSkin& main) {
  for (int n = 1; n <= 5; ++n) {
    SetText(main, "Profile" + std::to_string(n), language.UiText(88) + " " + std::to_string(n));
  }
  for (const ControlText& entry : kMainSkinTexts) {
    SetText(main, entry.control, language.UiText(entry.text));
  }
  SetText(main, "Macro", "");
  SetText(main, "Mode Settings", "");
  SetText(main, "Software Version", language.UiText(86) + ": " + ProgramVersionText());
}

void RefreshSensitivityPage(const UiLanguage& language, TSkin& page) {
  for (const ControlText& entry : kSensitivityTexts) {
    SetText(page, entry.control, language.UiText(entry.text));
  }
}

}  // namespace

// The project's version, which the build passes to this target.
std::string ProgramVersionText() {
  return QV217R_VERSION;
}

// For each index in menu order, the caption comes from the language tables' own-name text. When
// that is empty, the built-in own name is used. A language FindLanguage does not know gets an
// empty entry name and may get an empty caption. The index becomes the entry's tag, so a choice
// from the menu leads back to its language.
void BuildLanguageMenu(MenuTree& menu, const UiLanguage& language) {
  for (int index : LanguagesInMenuOrder()) {
    const LanguageInfo* info = FindLanguage(index);
    std::string caption(language.Tables().Text(index, kTextOwnName));
    if (caption.empty() && info != nullptr) caption = std::string(info->ownName);
    menu.AddEntry(kMenuRoot, info != nullptr ? std::string(info->tableName) : std::string(),
                  caption, index);
  }
}

std::span<const MenuText> TrayMenuTexts() {
  return kTrayMenuTexts;
}
std::span<const MenuText> ButtonMenuTexts() {
  return kButtonMenuTexts;
}

// Without a version, as while no receiver is connected, the line is text 95, a space and "---".
std::string FirmwareVersionLine(const UiLanguage& language,
                                const std::optional<std::string>& version) {
  return language.UiText(95) + " " + (version ? *version : std::string("---"));
}

// Only the first "%1" is replaced, and a text without one comes back unchanged, so a language that
// leaves it out shows no number.
std::string LanguageTextWithNumber(const UiLanguage& language, TextId id, int number) {
  std::string text = language.UiText(id);
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// Every target is optional: a null menu or page set is skipped, as is a page for which MainSkin or
// PageSkin gives null.
void RefreshUiTexts(const UiLanguage& language, const UiTextTargets& targets) {
  if (targets.trayMenu != nullptr) {
    for (const MenuText& entry : TrayMenuTexts()) {
      targets.trayMenu->SetText(entry.entry, language.UiText(entry.text));
    }
  }
  if (targets.buttonMenu != nullptr) {
    for (const MenuText& entry : ButtonMenuTexts()) {
      targets.buttonMenu->SetText(entry.entry, language.UiText(entry.text));
    }
  }
  if (targets.pages == nullptr) return;
  if (TSkin* main = targets.pages->MainSkin()) RefreshMainSkin(language, *main);
  if (TSkin* page = targets.pages->PageSkin(kPageSensitivity)) {
    RefreshSensitivityPage(language, *page);
  }
  if (TSkin* help = targets.pages->PageSkin(kPageHelp)) {
    // The Help page puts a space between text 96 and the version, where the main skin puts ": "
    // after text 86.
    SetText(*help, "Caption SwHw Information", language.UiText(94));
    SetText(*help, "Software Version", language.UiText(96) + " " + ProgramVersionText());
    SetText(*help, "Firmware Version", FirmwareVersionLine(language, targets.firmwareVersion));
  }
}

// Release runs first, so a font file added for the previous language is removed before any new one
// is added.
std::optional<std::string> UiFont::SetupUiFont(Fonts& fonts,
                                               const std::filesystem::path& fontFolder,
                                               const UiLanguage& language) {
  const std::string fileName = language.UiText(kTextFontFile);
  std::string face = language.UiText(kTextFontFace);
  const std::string face2 = language.UiText(kTextFontFace2);
  Release(fonts);
  const std::string sysFace(language.Tables().Text(language.SystemTable(), kTextFontFace));
  const std::string sysFace2(language.Tables().Text(language.SystemTable(), kTextFontFace2));

  // Only the faces the language tables name are asked about: listing every installed family
  // would cost the first window more than all of them.
  const auto installed = [&fonts](const std::string& name) { return fonts.FaceInstalled(name); };
  // When the language's face is missing, its font file is added if it exists in fontFolder, and
  // the face name is kept. Otherwise the choice falls through the second face, then the system
  // language's two faces, then a fixed last-resort face. An existence check that fails with an
  // error counts as absent.
  if (!installed(face)) {
    const std::filesystem::path file = fontFolder / fileName;
    std::error_code error;
    if (!fileName.empty() && std::filesystem::exists(file, error)) {
      // Kept so that Release can remove it; when AddPrivateFont gives none, the choice moves on to
      // the fallback faces.
      privateFont_ = fonts.AddPrivateFont(file.string());
    }
    if (!privateFont_) {
      if (installed(face2)) {
        face = face2;
      } else if (installed(sysFace)) {
        face = sysFace;
      } else if (installed(sysFace2)) {
        face = sysFace2;
      } else {
        face = "Arial Unicode MS";
      }
    }
  }
  // The fallback chain ends in a fixed name, so none comes back only when the language's own face
  // text is empty and the chain was not taken.
  if (face.empty()) return std::nullopt;
  return face;
}

// The handle is cleared whether or not one was held, so the font is removed at most once and a
// second call does nothing.
void UiFont::Release(Fonts& fonts) {
  if (privateFont_) fonts.RemovePrivateFont(*privateFont_);
  privateFont_.reset();
}

}  // namespace qv

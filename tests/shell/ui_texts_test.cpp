// The UI font's choice and the tray icon's pictures.

#include <gtest/gtest.h>

#include "shell/tray_state.h"
#include "shell/ui_texts.h"
#include "support/fake_app_ports.h"

namespace qv::test {
namespace {

// Tests how the UI font face is chosen from installed families, aliases and the system language,
// and which tray picture shows when either icon file may be missing.
TEST(UiFont, setupUiFont_fallsBackThroughTheFaces) {
  UiLanguage language;
  language.SetTables(LanguageTables::Load(std::filesystem::path(QV_TEST_DATA_DIR) / "lang"));
  struct Case {
    const char* what;
    std::uint16_t systemLanguage;
    std::vector<std::string> families;
    std::map<std::string, std::string> aliases;
    std::string face;
  };
  // An alias to Liberation Sans yields Arial, but one to DejaVu Sans does not. That case, and
  // having no family at all, end on Arial Unicode MS.
  const Case cases[] = {
      {"installed by name", 1033, {"Arial", "Calibri"}, {}, "Arial"},
      {"metric-compatible alias",
       1033,
       {"Liberation Sans"},
       {{"Arial", "Liberation Sans"}},
       "Arial"},
      {"system language's face", 1031, {"Calibri"}, {}, "Calibri"},
      {"alias to the fallback family is no face",
       1033,
       {"DejaVu Sans"},
       {{"Arial", "DejaVu Sans"}},
       "Arial Unicode MS"},
      {"nothing at all", 1033, {}, {}, "Arial Unicode MS"},
  };
  for (const Case& c : cases) {
    language.Start(c.systemLanguage, kEnglishIndex);
    FakeFonts fonts;
    fonts.families = c.families;
    fonts.aliases = c.aliases;
    UiFont font;
    // The private font folder does not exist, so no private font is ever loaded.
    EXPECT_EQ(font.SetupUiFont(fonts, "/nonexistent", language), c.face) << c.what;
    EXPECT_FALSE(font.HasPrivateFont()) << c.what;
  }
}

TEST(TrayState, updateTrayIcon_picturesByStateAndAvailability) {
  struct Case {
    bool connectedFile;
    bool unpluggedFile;
    bool connected;
    std::string shown;  // empty: nothing shown
  };
  // The unplugged picture shows only when disconnected and its file loads; otherwise Icon.ico is
  // used. Without Icon.ico nothing shows in either state.
  const Case cases[] = {
      {true, true, true, "Icon.ico"},   {true, true, false, "IconUnplug.ico"},
      {true, false, false, "Icon.ico"}, {false, true, false, ""},
      {false, true, true, ""},
  };
  for (const Case& c : cases) {
    FakeTray tray;
    if (!c.connectedFile) tray.missing["Icon.ico"] = true;
    if (!c.unpluggedFile) tray.missing["IconUnplug.ico"] = true;
    const TrayImages images = LoadTrayImages(tray, "Icon.ico", "IconUnplug.ico");
    UpdateTrayIcon(tray, images, c.connected);
    EXPECT_EQ(tray.PathOf(tray.shown), c.shown)
        << c.connectedFile << c.unpluggedFile << c.connected;
    // The app icon is set exactly when Icon.ico loads, whatever state is shown.
    EXPECT_EQ(tray.appIcon.has_value(), c.connectedFile);
  }
}

}  // namespace
}  // namespace qv::test

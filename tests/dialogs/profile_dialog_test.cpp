// The profile dialog on the shipped skin: its edits over their controls, its results, the
// program browser, and a missing skin.

#include "dialogs/profile_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "base/utf16.h"

#include "support/fake_app_ports.h"
#include "support/fake_native_edit.h"
#include "support/skin_click.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

// Builds TFormEdit against fakes: a window whose onModal hook runs while the dialog is shown, two
// native edits, file dialogs, a cursor, a box text renderer and a virtual clock. Tests act on the
// open dialog from onModal.
class ProfileDialogTest : public ::testing::Test {
 protected:
  TFormEdit MakeDialog(const std::filesystem::path& skins) {
    return TFormEdit(FormEditPorts{window, nameEdit, pathEdit, files},
                     FormEditContext{.platform = SkinPlatform{&cursor, &text, &clock},
                                     .skinFolder = skins,
                                     .uiText =
                                         [this](int id) {
                                           // Known ids come from texts; any other id reads "text
                                           // N". This lets a test tell which id a caption or title
                                           // came from, as the title check for 87 does.
                                           const auto known = texts.find(id);
                                           return known != texts.end()
                                                      ? known->second
                                                      : "text " + std::to_string(id);
                                         },
                                     .mainWindowBounds =
                                         [] {
                                           // The main window spans 100..900 horizontally, so a
                                           // dialog centred on it has left + right equal to 1000.
                                           return PixelRect{100, 100, 900, 700};
                                         },
                                     .mainWindowFont = [] { return std::string("Carlito"); }});
  }
  // Runs the dialog, clicking `control` once it shows.
  std::optional<std::pair<std::u16string, std::u16string>> RunAndClick(
      const std::u16string& name, const std::u16string& path, const std::string& control,
      std::function<void()> before = {}) {
    // The hook runs inside RunProfileDialog below, while control and before, captured by
    // reference, are still alive. An empty control clicks nothing, which the case table expects to
    // end unconfirmed.
    window.onModal = [&] {
      ASSERT_NE(dialog.DialogSkin(), nullptr);
      if (before) before();
      if (!control.empty()) ClickControl(*dialog.DialogSkin(), control, cursor);
    };
    return RunProfileDialog(dialog, name, path);
  }

  std::map<int, std::string> texts{{80, "OK"}, {81, "CANCEL"}};
  FakeFormWindow window;
  FakeNativeEdit nameEdit, pathEdit;
  FakeFileDialogs files;
  FakeCursor cursor;
  BoxTextRenderer text;
  VirtualClock clock;
  // Uses the skins shipped in the test data folder; missingSkin builds its own dialog on a folder
  // that does not exist.
  TFormEdit dialog = MakeDialog(std::filesystem::path(QV_TEST_DATA_DIR) / "skins");
};

// During the modal run the skin's name and path controls are hidden, and the two native edits sit
// over them. Each edit takes the control's left edge, vertical extent and colours and the main
// window's font; the lengths are 20 and 520. The name edit gets focus with its text selected.
// After the run the skin is released and the edit is hidden.
TEST_F(ProfileDialogTest, run_laysTheEditsOverTheirControlsAndFocusesTheName) {
  window.onModal = [this] {
    TSkin& skin = *dialog.DialogSkin();
    const TSkinButton* nameControl = skin.FindButton("Profile name");
    EXPECT_FALSE(nameControl->Visible);
    EXPECT_FALSE(skin.FindButton("Gaming path to executeable")->Visible);
    EXPECT_TRUE(nameEdit.visible);
    EXPECT_TRUE(pathEdit.visible);
    EXPECT_EQ(nameEdit.maxLength, 20);
    EXPECT_EQ(pathEdit.maxLength, 520);
    EXPECT_EQ(nameEdit.face, "Carlito");
    EXPECT_GE(nameEdit.rect.top, nameControl->MainPart.rect.top);
    EXPECT_LE(nameEdit.rect.bottom, nameControl->MainPart.rect.bottom);
    EXPECT_EQ(nameEdit.rect.left, nameControl->MainPart.rect.left);
    EXPECT_EQ(nameEdit.textColour, nameControl->TextColor);
    EXPECT_EQ(nameEdit.backColour, nameControl->BackColor);
    EXPECT_TRUE(nameEdit.focused);
    EXPECT_TRUE(nameEdit.selectAll);
    EXPECT_EQ(nameEdit.text, "Default2");
    EXPECT_EQ(pathEdit.text, "");
    // Centred over the main window.
    const PixelRect b = window.bounds;
    EXPECT_EQ(b.left + b.right, 100 + 900);
  };
  EXPECT_EQ(dialog.RunProfileDialog(kProfileSkinFile, u"Default2", u""), kProfileDialogCancel);
  EXPECT_EQ(dialog.DialogSkin(), nullptr);
  EXPECT_FALSE(nameEdit.visible);
}

// Each case types a new name before clicking. Only OK returns the pair, which carries the typed
// name and the unchanged path. Clicking the name control itself, or nothing, leaves the dialog
// unconfirmed.
TEST_F(ProfileDialogTest, controls_okConfirmsCancelAndExitDoNot) {
  const struct {
    const char* control;
    bool confirmed;
  } cases[] = {
      {"OK", true}, {"Cancel", false}, {"Exit", false}, {"Profile name", false}, {"", false}};
  for (const auto& c : cases) {
    const auto result =
        RunAndClick(u"Old", u"/usr/games/old", c.control, [this] { nameEdit.SetText("Sniper"); });
    ASSERT_EQ(result.has_value(), c.confirmed) << c.control;
    if (result) {
      EXPECT_EQ(*result, (std::pair<std::u16string, std::u16string>{u"Sniper", u"/usr/games/old"}));
    }
  }
}

TEST_F(ProfileDialogTest, keys_returnConfirmsEscapeCancelsAndTheTitleIsTheCaptionsText) {
  for (const auto& [key, confirmed] :
       {std::pair{DialogKey::Confirm, true}, std::pair{DialogKey::Cancel, false}}) {
    // Return confirms with the typed name and Escape cancels; both keys are reported as handled.
    window.onModal = [this, key = key] {
      nameEdit.SetText("Sniper");
      EXPECT_TRUE(window.PressDialogKey(key));
    };
    const auto result = RunProfileDialog(dialog, u"Old", u"");
    EXPECT_EQ(result.has_value(), confirmed);
    if (result) {
      EXPECT_EQ(result->first, u"Sniper");
    }
  }
  EXPECT_EQ(window.title, "text 87") << "the text beside Create and Edit";
  // Without the dialog on the screen a key does nothing.
  window.modalResult.reset();
  EXPECT_TRUE(window.PressDialogKey(DialogKey::Confirm));
  EXPECT_FALSE(window.modalResult.has_value());
}

// Captions follow ids 80 and 81 of the current text table, so swapping the table between runs
// changes them. Colours, bold style, centring and enabled state are checked as fixed values for
// both languages.
TEST_F(ProfileDialogTest, buttons_captionedInTheChosenLanguageWithTheDialogButtonStates) {
  const struct {
    std::string ok, cancel;
  } languages[] = {{"OK", "CANCEL"}, {"ACEPTAR", "CANCELAR"}};
  for (const auto& language : languages) {
    texts = {{80, language.ok}, {81, language.cancel}};
    window.onModal = [&] {
      TSkin& skin = *dialog.DialogSkin();
      for (const auto& [name, caption] :
           {std::pair{"OK", language.ok}, {"Cancel", language.cancel}}) {
        const TSkinButton* button = skin.FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->Text, Utf8ToUtf16(caption)) << name;
        EXPECT_TRUE(button->Enabled) << name;
        EXPECT_EQ(button->Align, Align::Centre);
        EXPECT_EQ(button->NormalFont.colour, 0xC0C0C0u);
        EXPECT_EQ(button->OverFont.colour, 0xD6D836u);
        EXPECT_EQ(button->DownFont.colour, 0xD6D836u);
        EXPECT_EQ(button->NormalFont.style, kFontBold);
      }
    };
    EXPECT_EQ(dialog.RunProfileDialog(kProfileSkinFile, u"P", u""), kProfileDialogCancel);
  }
}

// The browser control opens one file dialog starting at the current path, with a Programs filter
// first. A chosen file replaces the path, and a browse with no openResult keeps the old path.
TEST_F(ProfileDialogTest, browser_startsAtThePathOffersProgramsAndFillsThePath) {
  files.openResult = "/opt/games/quake.exe";
  const auto result = RunAndClick(u"Quake", u"/opt/games/old.exe", "OK", [this] {
    ClickControl(*dialog.DialogSkin(), "browser1", cursor);
  });
  ASSERT_EQ(files.opened.size(), 1u);
  EXPECT_EQ(files.opened[0].initialFile, "/opt/games/old.exe");
  EXPECT_TRUE(files.opened[0].executablesInFirstFilter);
  EXPECT_EQ(files.opened[0].filter.rfind("Programs|*.exe|", 0), 0u);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->second, u"/opt/games/quake.exe");

  files.openResult.reset();
  const auto kept = RunAndClick(u"Quake", u"/opt/games/old.exe", "OK",
                                [this] { ClickControl(*dialog.DialogSkin(), "browser1", cursor); });
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->second, u"/opt/games/old.exe");
}

// Without the skin the dialog returns cancel at once, and the window is never run modally.
TEST_F(ProfileDialogTest, missingSkin_cancelsWithoutShowing) {
  TFormEdit bare = MakeDialog(std::filesystem::temp_directory_path() / "no-such-skin-folder");
  EXPECT_EQ(bare.RunProfileDialog(kProfileSkinFile, u"x", u"y"), kProfileDialogCancel);
  EXPECT_EQ(window.modalRuns, 0);
}

}  // namespace
}  // namespace qv::test

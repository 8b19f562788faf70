// Every caption of every window of the default skin, in every language the menu offers, laid
// out as the program lays it out: the main window and its pages, the message box, the three
// function dialogs and the profile dialog, started in that language with the fonts the system
// gives the program and the platform's text renderer, at each screen scale where that
// renderer's text differs. Each caption that is still elided or runs out of its room at the
// smallest size fitting allows is listed; for the default skin the list is empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/utf16.h"
#include "caption_platform.h"
#include "dialogs/dialog_fakes.h"
#include "dialogs/profile_dialog.h"
#include "dialogs/setup_window.h"
#include "pages/main_pages.h"
#include "platform/sim/sim_hid_controller.h"
#include "profiles/action_templates.h"
#include "shell/main_window.h"
#include "skin/skin_message.h"
#include "support/fake_app_ports.h"
#include "support/temp_folder.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

constexpr std::uint16_t kEnglishUs = 1033;

struct Overflow {
  double scale = 1.0;
  std::string language;
  std::string window;
  std::string control;
  std::string text;
  int size = 0;  // the size the skin asks for, in points
  TextFit fit;   // at the smallest size
};

// The fonts a control can show its text in: a disabled one only its disabled font.
std::vector<const TSkinFontSpec*> ShownFonts(const TSkinButton& c) {
  if (!c.Enabled) return {&c.DisableFont};
  return {&c.NormalFont, &c.OverFont, &c.DownFont};
}

class Captions {
 public:
  Captions(std::string language, double scale) : language_(std::move(language)), scale_(scale) {}

  // Every visible control of `skin` that shows a text.
  void Check(const std::string& window, const TSkin& skin) {
    for (const TSkinButton& c : skin.Buttons()) {
      // A text rectangle of a pixel keeps the label off the picture on purpose.
      if (c.TextRect.Width() <= 1 || c.TextRect.Height() <= 1) continue;
      if (c.Text.empty() || !c.Visible || c.Kind == bkSpin) continue;
      CheckControl(window, skin, c);
    }
  }

  // `control` with each of `texts` in turn, as the program would set it; then its own again.
  void CheckEach(const std::string& window, TSkin& skin, std::string_view control,
                 const std::set<std::string>& texts) {
    TSkinButton* c = skin.FindButton(control);
    ASSERT_NE(c, nullptr) << control;
    const std::u16string own = c->Text;
    for (const std::string& text : texts) {
      skin.SetButtonText(*c, Utf8ToUtf16(text));
      CheckControl(window, skin, *c);
    }
    skin.SetButtonText(*c, own);
  }

  [[nodiscard]] const std::vector<Overflow>& Found() const { return found_; }
  [[nodiscard]] int Checked() const { return checked_; }

 private:
  void CheckControl(const std::string& window, const TSkin& skin, const TSkinButton& c) {
    ++checked_;
    std::set<std::tuple<int, unsigned>> seen;
    for (const TSkinFontSpec* spec : ShownFonts(c)) {
      if (!seen.emplace(spec->size, spec->style).second) continue;
      if (skin.FittedText(c, *spec).whole) continue;
      found_.push_back({scale_, language_, window, c.Name, Utf16ToUtf8(c.Text), spec->size,
                        skin.FittedText(c, *spec)});
      return;
    }
  }

  std::string language_;
  double scale_;
  std::vector<Overflow> found_;
  int checked_ = 0;
};

// The program as it starts in one language: the main window over the simulated receiver,
// opened on its arrival, and the dialogs the main window runs.
class ProgramInLanguage {
 public:
  // `scale`: that of the screen the windows stand on, which their pictures are composed for.
  ProgramInLanguage(int languageIndex, int deviceType, double scale) {
    for (FakeFormWindow* w : {&window_, &hintWindow_, &setupWindow_, &editWindow_})
      w->scale = scale;
    settings_.folders.data = QV_TEST_DATA_DIR;
    settings_.folders.settings = folder_.Path();
    EXPECT_TRUE(LoadSettings(settings_).Ok());
    settings_.languageIndex = languageIndex;
    settings_.deviceType = deviceType;
    language_.SetTables(LanguageTables::Load(settings_.folders.LangFolder()));
    SimReceiverOptions receiver;
    receiver.vendorId = static_cast<std::uint16_t>(settings_.receiverVid);
    receiver.productId = static_cast<std::uint16_t>(settings_.receiverPid);
    receiver.versionNumber = 0x0105;
    receiver.guard = kCheckByteGuard;
    hid_.AddReceiver(receiver);
    MainWindowOptions options;
    options.systemLanguageId = kEnglishUs;
    const MainWindowPorts ports{clock_,      window_,     tray_,     trayMenu_, languageMenu_,
                                buttonMenu_, files_,      fonts_,    shell_,    cursor_,
                                text_,       messageBox_, instance_, hid_};
    form_ = std::make_unique<TForm1>(ports, settings_, profiles_, language_, options);
    clock_.Advance(20000);
    const std::string font = form_->FontName();
    const SkinPlatform platform{&cursor_, &text_, &clock_, font};
    const auto uiText = [this](int id) { return language_.UiText(id); };
    const auto bounds = [this] { return window_.Bounds(); };
    const auto fontName = [font] { return font; };
    hint_ = std::make_unique<TFormHint>(
        hintWindow_, FormHintContext{.platform = platform,
                                     .skinFolder = settings_.folders.SkinFolder(),
                                     .uiText = uiText,
                                     .mainWindowBounds = bounds,
                                     .mainWindowFont = fontName});
    setup_ = std::make_unique<TFormSetup>(
        SetupWindowPorts{setupWindow_, speed_, repeat_, keyEdit_, list_, keyboard_, layout_},
        SetupWindowContext{.platform = platform,
                           .skinFolder = settings_.folders.SkinFolder(),
                           .uiText = uiText,
                           .mainWindowBounds = bounds,
                           .mainWindowFont = fontName});
    profileDialog_ =
        std::make_unique<TFormEdit>(FormEditPorts{editWindow_, nameEdit_, pathEdit_, files_},
                                    FormEditContext{.platform = platform,
                                                    .skinFolder = settings_.folders.SkinFolder(),
                                                    .uiText = uiText,
                                                    .mainWindowBounds = bounds,
                                                    .mainWindowFont = fontName});
  }
  ~ProgramInLanguage() {
    profileDialog_.reset();
    setup_.reset();
    hint_.reset();
    form_.reset();
  }
  ProgramInLanguage(const ProgramInLanguage&) = delete;
  ProgramInLanguage& operator=(const ProgramInLanguage&) = delete;

  void CheckMainWindow(Captions& captions) {
    MainPages& pages = form_->Pages();
    ASSERT_NE(pages.MainSkin(), nullptr);
    captions.Check("main window", *pages.MainSkin());
    const std::pair<int, const char*> shown[] = {{kPageButtons, "Buttons page"},
                                                 {kPageSensitivity, "Sensitivity page"},
                                                 {kPageHelp, "Help page"}};
    for (const auto& [index, name] : shown) {
      TSkin* page = pages.OpenPage(index);
      ASSERT_NE(page, nullptr) << name;
      captions.Check(name, *page);
    }
    // A button's plate names whatever function it is given: every entry of the button menu.
    std::set<std::string> functions;
    for (const auto& [id, entry] : buttonMenu_.entries) {
      if (!entry.separator && !entry.text.empty()) functions.insert(entry.text);
    }
    captions.CheckEach("Buttons page", *pages.OpenPage(kPageButtons), "Btn1", functions);
  }

  void CheckMessageBox(Captions& captions) {
    hintWindow_.onModal = [&] { captions.Check("message box", *hint_->MessageSkin()); };
    const auto uiText = [this](int id) { return language_.UiText(id); };
    // The program's two questions: the left-click warning and the confirmation.
    EXPECT_EQ(hintWindow_.modalRuns, 0);
    (void)ShowSkinMessageIds(*hint_, uiText, 97, -1, -1);
    (void)ShowSkinMessageIds(*hint_, uiText, 98, 99, -1);
    EXPECT_EQ(hintWindow_.modalRuns, 2);
  }

  void CheckFunctionDialogs(Captions& captions) {
    const std::pair<int, const char*> modes[] = {{kSetupHotKey, "hot key dialog"},
                                                 {kSetupMouseRepeat, "mouse click dialog"},
                                                 {kSetupKeyRepeat, "key repeat dialog"}};
    for (const auto& [mode, name] : modes) {
      setupWindow_.onModal = [&, name = name] {
        ASSERT_NE(setup_->SetupSkin(), nullptr) << name;
        captions.Check(name, *setup_->SetupSkin());
      };
      ButtonAction action;
      (void)setup_->OpenSetupWindow(mode, {}, action);
    }
    EXPECT_EQ(setupWindow_.modalRuns, 3);
  }

  void CheckProfileDialog(Captions& captions) {
    editWindow_.onModal = [&] { captions.Check("profile dialog", *profileDialog_->DialogSkin()); };
    (void)profileDialog_->RunProfileDialog(kProfileSkinFile, u"Default1", u"");
    EXPECT_EQ(editWindow_.modalRuns, 1);
  }

 private:
  TempFolder folder_{"caption_fit_test"};
  Settings settings_;
  UiLanguage language_;
  ProfileStore profiles_{settings_};
  VirtualClock clock_;
  SimHidController hid_{clock_};
  FakeFormWindow window_, hintWindow_, setupWindow_, editWindow_;
  FakeTray tray_;
  FakePopupMenu trayMenu_, languageMenu_, buttonMenu_, list_;
  FakeFileDialogs files_;
  CaptionFonts fonts_;
  FakeShell shell_;
  FakeCursor cursor_;
  CaptionTextRenderer text_;
  FakeMessageBox messageBox_;
  FakeInstanceChannel instance_;
  FakeNativeEdit speed_, repeat_, keyEdit_, nameEdit_, pathEdit_;
  FakeKeyboardSource keyboard_;
  FakeLayout layout_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TFormHint> hint_;
  std::unique_ptr<TFormSetup> setup_;
  std::unique_ptr<TFormEdit> profileDialog_;
};

std::string Listing(const std::vector<Overflow>& found) {
  std::ostringstream out;
  for (const Overflow& o : found) {
    out << "  " << o.scale * 100 << " % | " << o.language << " | " << o.window << " | " << o.control
        << " | \"" << o.text << "\" at " << o.size << " pt: needs " << o.fit.size.width << "x"
        << o.fit.size.height << " at " << o.fit.font.sizePt << " pt, has " << o.fit.room.width
        << "x" << o.fit.room.height << "\n";
  }
  return out.str();
}

TEST(DefaultSkinCaptions, everyCaption_fitsInEveryLanguage) {
  std::vector<Overflow> found;
  int checked = 0;
  const LanguageTables tables =
      LanguageTables::Load(std::filesystem::path(QV_TEST_DATA_DIR) / "lang");
  const std::vector<double> scales = CaptionScales();
  for (const double scale : scales) {
    for (const int index : LanguagesInMenuOrder()) {
      Captions captions(std::string(tables.Text(index, kTextOwnName)), scale);
      ProgramInLanguage program(index, 0, scale);
      program.CheckMainWindow(captions);
      program.CheckMessageBox(captions);
      program.CheckFunctionDialogs(captions);
      program.CheckProfileDialog(captions);
      // The other mouse has a Buttons page of its own.
      ProgramInLanguage secondMouse(index, kDeviceVariantTwo, scale);
      secondMouse.CheckMainWindow(captions);
      found.insert(found.end(), captions.Found().begin(), captions.Found().end());
      checked += captions.Checked();
    }
  }
  // Every window has captions to check in every language at every scale.
  EXPECT_GT(checked, 18 * 60 * static_cast<int>(scales.size()));
  EXPECT_TRUE(found.empty()) << found.size() << " captions are elided or run out of their room:\n"
                             << Listing(found);
}

}  // namespace
}  // namespace qv::test

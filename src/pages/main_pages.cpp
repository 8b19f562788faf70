// Building the main window's skins and giving their controls kinds and text styles.

#include "pages/main_pages.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_renderer.h"
#include "skin/decode_pool.h"

namespace qv {
namespace {

constexpr Colour kGrey = 0xC0C0C0;
constexpr Colour kHighlight = 0xD6D836;
constexpr Colour kWhite = 0xFFFFFF;
// A device type equal to this value selects the second skin files and the J58 pictures; any other
// value selects the first.
constexpr int kDeviceVariantTwo = 1;

// Each row holds a tab name, the skin file, the skin file for device variant two, and a number.
// Macro and Mode Settings name no files, so FindPages never marks them present and SetUpMainSkin
// disables their tabs.
const std::array<PageInfo, kPageCount> kPageTable = {{
    {"Buttons", "skin_main_control.ini", "skin_l_main_control.ini", 89},
    {"Sensitivity", "skin_sensitivity.ini", "skin_sensitivity.ini", 90},
    {"Macro", "", "", -1},
    {"Mode Settings", "", "", -1},
    {"Help", "skin_help_control.ini", "skin_help_control.ini", 91},
}};

// Grey at rest, highlighted under the mouse and when pressed.
void SetButtonCaption(TSkin& skin, std::string_view name, Align align, int size, bool fitText) {
  // The over and down states share one spec; they differ from the normal state only in colour.
  const TSkinFontSpec highlight{.size = size, .style = kFontBold, .colour = kHighlight};
  skin.SetCaptionStates(name, u"",
                        {.align = align,
                         .normal = {.size = size, .style = kFontBold, .colour = kGrey},
                         .over = highlight,
                         .down = highlight,
                         .fitText = fitText});
}

// A label that names a control beside it: it takes no clicks of its own.
void SetLabel(TSkin& skin, std::string_view name, Align align, TSkinFontSpec font) {
  // disabled is set so the label takes no clicks; fitText lets its text decide its fit.
  skin.SetCaption(name, u"", {.align = align, .font = font, .disabled = true, .fitText = true});
}

void SetSensitivityCaption(TSkin& skin, std::string_view name) {
  SetLabel(skin, name, Align::Left, {.size = 10, .style = kFontBold, .colour = kWhite});
}

std::string_view PageSkinFile(const PageInfo& info, int deviceType) {
  return deviceType == kDeviceVariantTwo ? info.skinFile1 : info.skinFile;
}

}  // namespace

const std::array<PageInfo, kPageCount>& Pages() {
  return kPageTable;
}

MainPages::MainPages(SkinPlatform platform, TopLevelWindow& owner, std::filesystem::path skinFolder)
    : platform_(std::move(platform)), owner_(owner), skinFolder_(std::move(skinFolder)) {}

// Page skins are released before the frame skin, in DestroyMainSkins' order.
MainPages::~MainPages() {
  DestroyMainSkins();
}

// Null for an index out of range and for a page that has not been built yet.
TSkin* MainPages::PageSkin(int index) const {
  if (index < 0 || index >= kPageCount) return nullptr;
  return pageSkins_[static_cast<std::size_t>(index)].get();
}

// Only looks for the frame's description file; nothing is read or built.
bool MainPages::MainSkinPresent() const {
  return SkinDescriptionPresent(skinFolder_, kMainSkinFile);
}

bool MainPages::PagePresent(int index) const {
  return index >= 0 && index < kPageCount && pagePresent_[static_cast<std::size_t>(index)];
}

void MainPages::DestroyMainSkins() {
  for (auto& page : pageSkins_) page.reset();
  mainSkin_.reset();
  // Until FindPages runs again, PagePresent is false for every page.
  pagePresent_ = {};
}

void MainPages::MainSkinsMouseLeave() {
  if (mainSkin_) mainSkin_->SkinMouseLeave();
  for (auto& page : pageSkins_) {
    if (page) page->SkinMouseLeave();
  }
}

// Starts reading the frame and the Buttons page on the shared decode pool, before the window is
// built. An empty or already queued file is skipped, so each file is queued at most once. The task
// works on copies of the folder, the name and the window's scale taken now.
void MainPages::ReadAhead(int deviceType) {
  // What the window shows when it opens: the frame and the first page.
  const std::string_view files[] = {kMainSkinFile,
                                    PageSkinFile(kPageTable[kPageButtons], deviceType)};
  for (std::string_view file : files) {
    const bool known = std::any_of(readAhead_.begin(), readAhead_.end(),
                                   [file](const auto& entry) { return entry.first == file; });
    if (file.empty() || known) continue;
    readAhead_.emplace_back(
        std::string(file), DecodePool::Shared().Run([folder = skinFolder_, name = std::string(file),
                                                     scale = owner_.Scale()] {
          return ReadSkinDescription(folder, name, nullptr, StateReading::OnDemand, scale);
        }));
  }
}

std::unique_ptr<TSkin> MainPages::MakeSkin(std::string_view file, SkinClickHandler handler,
                                           PixelPoint at, std::string_view placeholder) {
  // A description queued by ReadAhead is taken and removed from the queue, so a second build of
  // the same file reads it again.
  std::optional<SkinDescription> description;
  const auto ahead = std::find_if(readAhead_.begin(), readAhead_.end(),
                                  [file](const auto& entry) { return entry.first == file; });
  if (ahead != readAhead_.end()) {
    description = ahead->second.get();
    readAhead_.erase(ahead);
  }
  // Read ahead for another screen's scale: the pictures must be the window's.
  if (!description || description->scale != owner_.Scale()) {
    description =
        ReadSkinDescription(skinFolder_, file, nullptr, StateReading::OnDemand, owner_.Scale());
  }
  // The placeholder's result is ignored; the skin is made with or without the mark.
  if (description && !placeholder.empty()) (void)MarkPlaceholder(*description, placeholder);
  // The description may still be empty here when reading failed. Callers treat a null skin as a
  // failed build.
  return TSkin::CreateSkin(platform_, std::move(description), owner_, std::move(handler), at.x,
                           at.y);
}

// Earlier skins go first, and the hooks and device type are kept for pages opened later. Queued
// read-aheads are cleared whatever the outcome, which drops any result the build did not use.
bool MainPages::BuildPages(int deviceType, const PageHooks& hooks) {
  DestroyMainSkins();
  hooks_ = hooks;
  deviceType_ = deviceType;
  const bool built = BuildSkins();
  readAhead_.clear();
  return built;
}

// The order matters. The frame must exist for FindPages to read "Page position". FindPages fills
// pagePresent_, which the Buttons page build and the disabling of tabs in SetUpMainSkin both
// depend on. Only the Buttons page is built here; the others wait for OpenPage.
bool MainPages::BuildSkins() {
  // The pages cover the frame's "Page position": its pictures are never shown.
  mainSkin_ = MakeSkin(kMainSkinFile, hooks_.mainClick, {0, 0}, "Page position");
  if (!mainSkin_) return false;
  // White pixels of the frame become the window's mask.
  mainSkin_->PlaceSkinWindow({.maskKey = kWhite});
  if (!FindPages()) return false;
  currentPage_ = kPageButtons;
  // An absent Buttons page is simply not built, but a present one that fails to build fails the
  // whole build.
  if (PagePresent(kPageButtons) && BuildPage(kPageButtons) == nullptr) return false;
  SetUpMainSkin(*mainSkin_, deviceType_, hooks_);
  return mainSkin_ != nullptr;
}

bool MainPages::FindPages() {
  const TSkinButton* position = mainSkin_->FindButton("Page position");
  // A frame without "Page position" marks no page present and leaves pageOrigin_ unchanged, so
  // every tab gets disabled.
  if (position == nullptr) return true;
  pageOrigin_ = {position->BaseRect.left, position->BaseRect.top};
  for (int i = 0; i < kPageCount; ++i) {
    const std::string_view file =
        PageSkinFile(kPageTable[static_cast<std::size_t>(i)], deviceType_);
    if (file.empty()) continue;
    // Read only when the page is first opened; a skin without it is no usable skin.
    if (!SkinDescriptionPresent(skinFolder_, file)) return false;
    pagePresent_[static_cast<std::size_t>(i)] = true;
  }
  return true;
}

// Expects an index in range. Callers make sure of it through PagePresent or the Buttons constant.
// Each page gets its own click hook, and only the Buttons, Sensitivity and Help pages get extra
// setup.
TSkin* MainPages::BuildPage(int index) {
  const auto i = static_cast<std::size_t>(index);
  auto page = MakeSkin(PageSkinFile(kPageTable[i], deviceType_), hooks_.pageClick[i], pageOrigin_);
  if (!page) return nullptr;
  pageSkins_[i] = std::move(page);
  TSkin& built = *pageSkins_[i];
  if (index == kPageButtons) SetUpButtonsPage(built, hooks_);
  if (index == kPageSensitivity) SetUpSensitivityPage(built);
  if (index == kPageHelp) SetUpHelpPage(built, deviceType_);
  return &built;
}

// A page built here reports through pageBuilt. The Buttons page built by BuildSkins does not.
TSkin* MainPages::OpenPage(int index) {
  if (TSkin* page = PageSkin(index)) return page;
  if (!mainSkin_ || !PagePresent(index)) return nullptr;
  TSkin* page = BuildPage(index);
  if (page != nullptr && hooks_.pageBuilt) hooks_.pageBuilt(index);
  return page;
}

void MainPages::SetUpButtonsPage(TSkin& page, const PageHooks& hooks) {
  // The button menu is wired before the controls are linked and styled; its result is ignored.
  if (hooks.wireButtonMenu) (void)hooks.wireButtonMenu();
  for (int n = 1; n <= 7; ++n) {
    const std::string button = "Btn" + std::to_string(n);
    const std::string label = "BtnExt" + std::to_string(n);
    // Btn and BtnExt of one number are linked in both directions, for numbers 1 to 7.
    page.LinkButton(button, label);
    page.LinkButton(label, button);
  }
  for (int n = 1; n <= 7; ++n) {
    SetButtonCaption(page, "Btn" + std::to_string(n), Align::Left, 12, false);
    SetButtonCaption(page, "BtnExt" + std::to_string(n), Align::Left, 12, false);
  }
}

void MainPages::SetUpSensitivityPage(TSkin& page) {
  static constexpr std::string_view kChecks[] = {"DPICheck1", "DPICheck2", "DPICheck3",
                                                 "DPICheck4", "DPICheck5", "DPICheck6"};
  static constexpr std::string_view kModes[] = {"Mode1", "Mode2", "Mode3",
                                                "Mode4", "Mode5", "Mode6"};
  static constexpr std::string_view kRates[] = {"125Hz", "250Hz", "500Hz", "1000Hz"};
  page.MakeCheckButtons(kChecks, -1);
  page.MakeCheckButtons(kModes, 0);
  // Each DPI slider covers 0 to 2.
  for (int n = 1; n <= 6; ++n) page.MakeSlider("DPI" + std::to_string(n), {.min = 0, .max = 2});
  page.MakeCheckButtons(kRates, 1);
  SetSensitivityCaption(page, "Caption Polling Rate");
  page.MakeCheckButton("Enhance pointer precision", -1);
  // A check box whose caption is its own text, so the caption takes the clicks.
  page.SetCaption("Enhance pointer precision", u"",
                  {.align = Align::Left,
                   .font = {.size = 10, .style = kFontBold, .colour = kWhite},
                   .fitText = true});
  constexpr ThumbFacing kDown = ThumbFacing::DownOrRight;
  // The spin and slider of pointer speed share the range -5 to 5 and both start at 0.
  page.MakeSpin("Spin Pointer Speed", {.min = -5, .max = 5, .value = 0});
  page.MakeSlider("Slider Pointer Speed", {.min = -5, .max = 5, .value = 0, .facing = kDown});
  SetSensitivityCaption(page, "Caption Pointer Speed");
  page.MakeSpin("Spin Double Click Speed", {.min = 0, .max = 10, .value = 0});
  // The double-click slider runs reversed over 0 to 10, whereas its spin does not.
  page.MakeSlider("Slider Double Click Speed",
                  {.min = 0, .max = 10, .value = 0, .reversed = true, .facing = kDown});
  SetSensitivityCaption(page, "Caption Double Click Speed");
  // Scroll speed spans 1 to 10 and starts at 3 in both controls.
  page.MakeSpin("Spin scroll speed", {.min = 1, .max = 10, .value = 3});
  page.MakeSlider("Scroll speed", {.min = 1, .max = 10, .value = 3, .facing = kDown});
  page.MakeCheckButton("Radio one page", -1);
  SetSensitivityCaption(page, "Caption Scroll speed");
  // Each topic gets a left "slow" label and a right "fast" label, for example "Caption Pointer
  // Speed slow" and "Caption Pointer Speed fast".
  for (std::string_view topic :
       {"Caption Scroll speed", "Caption Pointer Speed", "Caption Double Click Speed"}) {
    const std::string base(topic);
    SetLabel(page, base + " slow", Align::Left, {.size = 8, .style = 0, .colour = kWhite});
    SetLabel(page, base + " fast", Align::Right, {.size = 8, .style = 0, .colour = kWhite});
  }
}

void MainPages::SetUpHelpPage(TSkin& page, int deviceType) {
  for (std::string_view name :
       {"Caption SwHw Information", "Firmware Version", "Software Version"}) {
    SetLabel(page, name, Align::Left, {.size = 14, .style = kFontBold, .colour = kWhite});
  }
  LoadProductPictures(page, deviceType);
}

void MainPages::SetUpMainSkin(TSkin& main, int deviceType, const PageHooks& hooks) {
  static constexpr std::string_view kNames[] = {
      "Profile 1 name", "Profile 2 name", "Profile 3 name", "Profile 4 name", "Profile 5 name"};
  static constexpr std::string_view kProfiles[] = {"Profile1", "Profile2", "Profile3", "Profile4",
                                                   "Profile5"};
  // The five profile name fields are disabled, so they show text but take no clicks.
  main.SetButtonsEnabled(kNames, false);
  main.MakeCheckButtons(kProfiles, 0);
  for (std::string_view name : kProfiles) SetButtonCaption(main, name, Align::Centre, 12, false);
  for (const PageInfo& info : kPageTable) main.MakeCheckButton(info.tab, 1);
  for (const PageInfo& info : kPageTable)
    SetButtonCaption(main, info.tab, Align::Centre, 14, false);
  // The tab of every page that FindPages did not mark present is disabled. The frame is set up
  // after FindPages, so this check is meaningful.
  for (int i = 0; i < kPageCount; ++i) {
    if (!PagePresent(i)) main.SetButtonEnabled(kPageTable[static_cast<std::size_t>(i)].tab, false);
  }
  SetLabel(main, "Software Version", Align::Left, {.size = 8, .style = kFontBold, .colour = kGrey});
  for (std::string_view name : {"BUTTON_OK", "BUTTON_APPLY", "BUTTON_CANCEL"}) {
    SetButtonCaption(main, name, Align::Centre, 12, false);
  }
  for (std::string_view name : {"Reset", "Load", "Save"}) {
    SetButtonCaption(main, name, Align::Left, 10, true);
  }
  SetLabel(main, "Caption Game Profile", Align::Left,
           {.size = 14, .style = kFontBold, .colour = kHighlight});
  SetButtonCaption(main, "Language", Align::Centre, 12, false);
  // The language menu is wired last, after the captions; its result is ignored.
  if (hooks.wireLanguageMenu) (void)hooks.wireLanguageMenu();
  LoadProductPictures(main, deviceType);
}

// The device type picks J58 or J52 pictures. Each picture uses one file for all three states and
// stays hidden after loading.
void MainPages::LoadProductPictures(TSkin& skin, int deviceType) {
  const bool second = deviceType == kDeviceVariantTwo;
  const std::array<std::pair<std::string_view, std::string_view>, 3> pictures = {{
      {"MouseImage", second ? "J58_Mouse.jpg" : "J52_Mouse.jpg"},
      {"WebImage", second ? "J58_Web.jpg" : "J52_Web.jpg"},
      {"HintImage", second ? "J58_Hint.jpg" : "J52_Hint.jpg"},
  }};
  for (const auto& [name, file] : pictures) {
    skin.LoadButtonImages(name, skinFolder_, {.normal = file, .over = file, .down = file});
    skin.SetButtonVisible(name, false);
  }
}

}  // namespace qv

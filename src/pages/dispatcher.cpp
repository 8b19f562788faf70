// Clicks of the main window's frame and of the Help page, by control name.

#include "pages/dispatcher.h"

#include <array>

namespace qv {
namespace {

// One control name, the action it triggers and that action's argument: the profile slot or page
// index, or 0 where the action takes none.
struct NamedAction {
  std::string_view name;
  MainAction action;
  int argument;
};

// Profile1 to Profile5 select slots 0 to 4. For example, "Profile3" yields SelectProfile with
// argument 2, which SelectProfile then checks against kProfileCount.
constexpr std::array<NamedAction, 5> kProfileButtons = {{
    {"Profile1", MainAction::SelectProfile, 0},
    {"Profile2", MainAction::SelectProfile, 1},
    {"Profile3", MainAction::SelectProfile, 2},
    {"Profile4", MainAction::SelectProfile, 3},
    {"Profile5", MainAction::SelectProfile, 4},
}};

// Each tab shows the page whose index is its argument. ShowPage later uses that index into Pages()
// to check the tab.
constexpr std::array<NamedAction, 5> kPageTabs = {{
    {"Buttons", MainAction::ShowPage, kPageButtons},
    {"Sensitivity", MainAction::ShowPage, kPageSensitivity},
    {"Macro", MainAction::ShowPage, kPageMacro},
    {"Mode Settings", MainAction::ShowPage, kPageModeSettings},
    {"Help", MainAction::ShowPage, kPageHelp},
}};

// "Help" is here too, but the page tabs come first and always take it.
constexpr std::array<NamedAction, 14> kCommands = {{
    {"BUTTON_MIN", MainAction::Minimize, 0},
    {"BUTTON_EXIT", MainAction::Close, 0},
    {"BUTTON_OK", MainAction::Ok, 0},
    {"BUTTON_APPLY", MainAction::Apply, 0},
    {"BUTTON_CANCEL", MainAction::Close, 0},
    {"WWW", MainAction::OpenWeb, 0},
    {"Reset", MainAction::Reset, 0},
    {"Page position", MainAction::Nothing, 0},
    {"ProfileSelect", MainAction::Nothing, 0},
    {"MacroEdit", MainAction::Nothing, 0},
    {"Battery", MainAction::Nothing, 0},
    {"ProfileSelectPage", MainAction::Nothing, 0},
    {"Help", MainAction::Nothing, 0},
    {"Language", MainAction::Language, 0},
}};

// Searched last. Create and Edit both run the profile dialog on the current record; Create starts
// it from empty texts.
constexpr std::array<NamedAction, 4> kProfileCommands = {{
    {"Create", MainAction::Create, 0},
    {"Load", MainAction::Load, 0},
    {"Save", MainAction::Save, 0},
    {"Edit", MainAction::Edit, 0},
}};

// A linear scan with exact, case-sensitive comparison, in which the first matching entry wins.
template <std::size_t N>
std::optional<ResolvedAction> Lookup(const std::array<NamedAction, N>& table,
                                     std::string_view name) {
  for (const NamedAction& entry : table) {
    if (entry.name == name) return ResolvedAction{entry.action, entry.argument};
  }
  return std::nullopt;
}

// Matches the question box's return value for OK.
constexpr int kConfirmed = 1;
constexpr int kTextSureToContinue = 98;
constexpr int kTextSettingsLost = 99;

}  // namespace

// The order of the four lookups only matters for a name held by more than one table.
std::optional<ResolvedAction> ResolveMainAction(std::string_view name) {
  if (auto found = Lookup(kProfileButtons, name)) return found;
  if (auto found = Lookup(kPageTabs, name)) return found;
  if (auto found = Lookup(kCommands, name)) return found;
  return Lookup(kProfileCommands, name);
}

// A name found in no table is ignored.
void MainDispatcher::MainWindowClick(TSkin& skin, TSkinButton& control) {
  if (auto action = ResolveMainAction(control.Name)) Run(*action, skin, control);
}

void MainDispatcher::Run(const ResolvedAction& action, TSkin& skin, const TSkinButton& control) {
  switch (action.action) {
    case MainAction::SelectProfile:
      SelectProfile(action.argument);
      break;
    case MainAction::ShowPage:
      ShowPage(action.argument);
      break;
    case MainAction::Minimize:
      c_.window.MinimizeApplication();
      break;
    case MainAction::Close:
      c_.window.CloseMainWindow();
      break;
    case MainAction::Ok:
      // Ok first writes the profile to the mouse as the active one, and only then hides the
      // window. Cancel and Exit hide it without writing.
      Apply();
      c_.window.CloseMainWindow();
      break;
    case MainAction::Apply:
      Apply();
      break;
    case MainAction::OpenWeb:
      OpenAddress(c_.webAddress);
      break;
    case MainAction::Reset:
      ResetProfile();
      break;
    case MainAction::Nothing:
      break;
    case MainAction::Language:
      c_.window.PopupLanguageMenu(skin, control.BaseRect);
      break;
    case MainAction::Create:
      EditProfile(true);
      break;
    case MainAction::Load:
      LoadProfile();
      break;
    case MainAction::Save:
      SaveProfile();
      break;
    case MainAction::Edit:
      EditProfile(false);
      break;
  }
}

// Only "Online" and "WWW" do anything here; every other control of the Help page is ignored.
void MainDispatcher::HelpPageClick(TSkin&, TSkinButton& control) {
  if (control.Name == "Online") {
    OpenAddress(c_.supportAddress);
  } else if (control.Name == "WWW") {
    OpenAddress(c_.webAddress);
  }
}

// An empty address is never passed to the shell, and the shell's result is discarded.
void MainDispatcher::OpenAddress(const std::string& address) {
  // The shell refuses anything but web and mail addresses; a refusal shows nothing.
  if (!address.empty()) (void)c_.shell.OpenAddress(address);
}

void MainDispatcher::SelectProfile(int slot) {
  // The key capture is stopped even when the slot turns out to be out of range.
  c_.window.StopKeyboardCapture();
  if (slot < 0 || slot >= kProfileCount) return;
  // The choice counts while the window is not built too: its pages show it once they are.
  c_.profiles.SetCurrentProfile(slot);
  TSkin* main = c_.pages.MainSkin();
  // Without a built frame, the slot is stored but nothing is checked, refreshed or shown.
  if (main == nullptr) return;
  const std::string name = "Profile" + std::to_string(slot + 1);
  // The tab is checked only when it is not checked already.
  if (!main->IsButtonChecked(name)) main->SetButtonChecked(name, true);
  c_.content.RefreshAll();
  // Showing the current page again brings it in front once its contents have been refreshed.
  ShowPage(c_.pages.CurrentPage());
}

void MainDispatcher::ShowPage(int index) {
  c_.window.StopKeyboardCapture();
  TSkin* main = c_.pages.MainSkin();
  if (main == nullptr) return;
  // Builds the page on its first opening. The result is null for an index out of range, a page
  // without skin files, or a failed build.
  TSkin* page = c_.pages.OpenPage(index);
  if (page == nullptr) {
    // A missing page has its tab disabled; one whose files were damaged since start is said.
    if (c_.pages.PagePresent(index)) c_.window.ReportMissingSkin();
    return;
  }
  // The index is known to be in range here, because OpenPage only returns pages within 0 to
  // kPageCount - 1.
  main->SetButtonChecked(Pages()[static_cast<std::size_t>(index)].tab, true);
  c_.pages.SetCurrentPage(index);
  page->BringSkinToFront();
}

void MainDispatcher::Apply() {
  c_.window.DownloadProfile(true);
}

// The profile is reset only when the user answers OK. It is then refreshed on every page and
// written to the mouse as the active profile.
void MainDispatcher::ResetProfile() {
  if (c_.window.ShowSkinMessageIds(kTextSureToContinue, kTextSettingsLost, -1) != kConfirmed) {
    return;
  }
  c_.profiles.Reset(c_.profiles.CurrentProfile());
  c_.content.RefreshAll();
  Apply();
}

// Create adds no slot: it overwrites the name and game path of the current record. A cancelled
// dialog leaves the record as it was.
void MainDispatcher::EditProfile(bool create) {
  ProfileRecord& record = c_.profiles.Current();
  record.TerminateTexts();
  const auto result = create ? c_.window.RunProfileDialog(u"", u"")
                             : c_.window.RunProfileDialog(record.Name(), record.GamePath());
  if (!result) return;
  record.SetName(result->first);
  record.SetGamePath(result->second);
}

void MainDispatcher::LoadProfile() {
  const auto file = c_.fileDialogs.ChooseOpen(c_.openOptions);
  // A cancelled dialog does nothing. The pages are refreshed only for an import whose status is
  // Valid.
  if (file && c_.profiles.Import(*file) == ProfileFileStatus::Valid) c_.content.RefreshAll();
}

void MainDispatcher::SaveProfile() {
  const auto file = c_.fileDialogs.ChooseSave(c_.saveOptions);
  if (!file) return;
  // A failed export is reported to the user; a successful one is not.
  if (const FileWriteResult saved = c_.profiles.Export(*file); !saved) {
    c_.window.ReportFileFailure(saved.Failure());
  }
}

}  // namespace qv

#pragma once
// The Buttons page: a click on a button's control opens the function menu below it, and the
// chosen function is stored in that button of the current profile. Functions that need more
// than their built-in action (hot key, key repeat, mouse-click repeat) are set in a dialog of
// the setup window first. Nothing is saved or sent here; apply does that.

#include <functional>
#include <optional>
#include <string_view>

#include "pages/dispatcher.h"
#include "pages/main_pages.h"
#include "pages/page_content.h"
#include "profiles/action_templates.h"
#include "profiles/profile_files.h"

namespace qv {

inline constexpr int kLeftClickTextId = 13;
inline constexpr int kLeftClickNeededMessage = 97;
inline constexpr int kSetupConfirmed = 1;

// 0..6 of Btn1..Btn7 and BtnExt1..BtnExt7; none for any other control.
[[nodiscard]] std::optional<int> ButtonOfControl(std::string_view name);
// Some button other than `button` clicks left, so `button` may be given another function.
[[nodiscard]] bool OtherButtonClicksLeft(const ProfileRecord& profile, int button);

// Which DPI entries of the menu a button may take: only the mouse's own DPI buttons switch.
struct DpiEntries {
  bool cycle = false;
  bool increase = false;
  bool decrease = false;
  bool operator==(const DpiEntries&) const = default;
};
[[nodiscard]] DpiEntries DpiEntriesFor(int button);

// The setup-window dialog of a menu entry: its mode and skin file.
struct SetupDialog {
  int mode;
  std::string_view skinFile;
};
// None for the entries whose template is stored as it is.
[[nodiscard]] std::optional<SetupDialog> SetupDialogOf(std::string_view entry);

// The setup window: runs the dialog of `mode` on the 92-byte work record of one button and
// returns kSetupConfirmed when the user confirmed it, with the record edited.
using OpenSetupWindowFn =
    std::function<int(int mode, std::string_view skinFile, ButtonAction& work)>;

// The function menu as the page needs it.
class ButtonMenuHost {
 public:
  virtual ~ButtonMenuHost() = default;
  virtual void ShowDpiEntries(const DpiEntries& entries) = 0;
  // Remembers `button` as the one the menu is for, opens the menu below the control of the
  // page and returns when it closed (the choice arrives through Assign meanwhile).
  virtual void OpenButtonMenu(int button, TSkin& page, const PixelRect& control) = 0;
};

struct ButtonAssignmentContext {
  MainPages& pages;
  PageContent& content;
  ProfileStore& profiles;
  MainWindowCommands& window;
  ButtonMenuHost& menu;
};

class ButtonAssignment {
 public:
  explicit ButtonAssignment(ButtonAssignmentContext context) : c_(context) {}

  void SetSetupWindow(OpenSetupWindowFn open) { openSetup_ = std::move(open); }

  // The Buttons page's click handler.
  void Click(TSkin& page, TSkinButton& control);
  // Stores the function of a menu entry in a button of the current profile and refreshes its
  // labels; false when its dialog was cancelled (or there is no setup window), changing nothing.
  bool Assign(int button, const ActionTemplate& entry);

 private:
  [[nodiscard]] bool AssignWithDialog(int button, const ActionTemplate& entry,
                                      const SetupDialog& dialog);

  ButtonAssignmentContext c_;
  OpenSetupWindowFn openSetup_;
};

}  // namespace qv

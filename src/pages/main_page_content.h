#pragma once
// The page contents as far as they are built: the button labels of the Buttons page. The
// Buttons page's assignment menu and the Sensitivity page's controls reach their handlers
// through the two click hooks, which stay empty until those pages are built.

#include <functional>
#include <string>

#include "pages/main_pages.h"
#include "pages/page_content.h"
#include "profiles/profile_files.h"

namespace qv {

// The label of a button whose function needs more than a language text (hot key, key repeat,
// macro, mouse-click repeat): mode 0..4 as the setup window names them.
using ButtonLabelTextFn = std::function<std::u16string(int mode, const ButtonAction& action)>;
using UiTextFn = std::function<std::string(int textId)>;

class MainPageContent final : public PageContent {
 public:
  MainPageContent(MainPages& pages, const ProfileStore& profiles, UiTextFn uiText)
      : pages_(pages), profiles_(profiles), uiText_(std::move(uiText)) {}

  // Where the button assignment and the Sensitivity page plug in; each does nothing until set.
  // The label of a button whose function the setup window configured.
  void SetButtonLabelText(ButtonLabelTextFn fn) { buttonLabelText_ = std::move(fn); }
  // Clicks on the Buttons page: the button assignment and its menu.
  void SetButtonsPageHandler(SkinClickHandler handler) { buttonsClick_ = std::move(handler); }
  // Clicks on the Sensitivity page's levels, rates and pointer controls.
  void SetSensitivityPageHandler(SkinClickHandler handler) {
    sensitivityClick_ = std::move(handler);
  }
  // Shows the current profile on the Sensitivity page: all of it, or only the selected level
  // after the mouse reported a change.
  void SetSensitivityRefresh(std::function<void()> refreshAll, std::function<void()> refreshLevel) {
    sensitivityRefresh_ = std::move(refreshAll);
    levelRefresh_ = std::move(refreshLevel);
  }

  void ButtonsPageClick(TSkin& page, TSkinButton& control) override;
  void SensitivityPageClick(TSkin& page, TSkinButton& control) override;
  void RefreshButtonLabels(int button) override;
  void RefreshLevelDisplay() override;
  void RefreshAll() override;

  // The label text of a button of the current profile.
  [[nodiscard]] std::u16string ButtonLabel(int button) const;

 private:
  MainPages& pages_;
  const ProfileStore& profiles_;
  UiTextFn uiText_;
  ButtonLabelTextFn buttonLabelText_;
  SkinClickHandler buttonsClick_;
  SkinClickHandler sensitivityClick_;
  std::function<void()> sensitivityRefresh_;
  std::function<void()> levelRefresh_;
};

}  // namespace qv

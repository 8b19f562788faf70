#pragma once
// The contents of the Buttons and Sensitivity pages: their click handlers and the refreshes
// that show the current profile. The dispatcher and the main window reach them only here.

#include "skin/skin.h"

namespace qv {

class PageContent {
 public:
  virtual ~PageContent() = default;
  virtual void ButtonsPageClick(TSkin& page, TSkinButton& control) = 0;
  virtual void SensitivityPageClick(TSkin& page, TSkinButton& control) = 0;
  // The labels of one button 0..6, or of all seven when negative.
  virtual void RefreshButtonLabels(int button) = 0;
  virtual void RefreshLevelDisplay() = 0;
  // The whole main window from the current profile.
  virtual void RefreshAll() = 0;
};

}  // namespace qv

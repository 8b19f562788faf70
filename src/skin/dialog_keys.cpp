/*
 * Returns the first of the named buttons, taken in the given order, that the skin holds and that
 * is visible and enabled.
 */
#include "skin/dialog_keys.h"

namespace qv {

TSkinButton* DialogKeyControl(TSkin& skin, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    TSkinButton* control = skin.FindButton(name);
    if (control != nullptr && control->Visible && control->Enabled) return control;
  }
  return nullptr;
}

}  // namespace qv

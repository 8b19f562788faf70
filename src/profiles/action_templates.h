#pragma once
// The built-in functions of the button menu, each a complete action. The default buttons of a
// profile are built from the same table.

#include <span>
#include <string_view>

#include "profiles/profile_record.h"

namespace qv {

struct ActionTemplate {
  std::string_view name;  // the menu entry, e.g. "MouseBtnLeft", "Copy"
  ActionBlock block;      // buttonIndex 0, check byte for its event count
};

// Every template, in the order of the function table (not the menu order).
[[nodiscard]] std::span<const ActionTemplate> ActionTemplates();
// The template of a menu entry by its exact name; nullptr for an unknown name.
[[nodiscard]] const ActionTemplate* FindActionTemplate(std::string_view name);

}  // namespace qv

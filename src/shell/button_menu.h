#pragma once
// The menu of functions that can be given to a mouse button, each leaf bound to its built-in
// action through its tag.

#include "profiles/action_templates.h"
#include "shell/popup_menus.h"

namespace qv {

// Fills the menu in its fixed order; a leaf's tag is the index of its template in
// ActionTemplates().
void BuildButtonMenu(MenuTree& menu);

// The template bound to an entry; nullptr for entries without one.
[[nodiscard]] const ActionTemplate* EntryTemplate(const MenuNode& entry);

}  // namespace qv

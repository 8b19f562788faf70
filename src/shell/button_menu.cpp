/*
 * Fills a MenuTree with the functions a mouse button can take, all from fixed tables: ten leaves
 * at the root, then three submenus, then four more root leaves. Each leaf's tag is found by
 * looking up its name among ActionTemplates(). EntryTemplate turns a chosen entry's tag back into
 * that template.
 */
#include "shell/button_menu.h"

#include <array>
#include <string>
#include <string_view>

namespace qv {
namespace {

struct EntryDef {
  std::string_view name;
  std::string_view caption;  // replaced by the language text at the first refresh
};

constexpr std::array<EntryDef, 10> kTop = {{
    {"MouseBtnLeft", "Mouse Btn Left"},
    {"MouseBtnRight", "Mouse Btn Right"},
    {"MouseBtnMid", "Mouse Btn Mid"},
    {"MouseBtn5F", "Mouse Btn 5(F)"},
    {"MouseBtn4B", "Mouse Btn 4(B)"},
    {"DpiCycle", "DPI"},
    {"DpiInc", "Dpi+"},
    {"DpiDec", "Dpi-"},
    {"MouseBtnLDBClick", "Mouse Btn L DB Click"},
    {"FireKey", "Fire Key"},
}};
constexpr std::array<EntryDef, 8> kMultiMedia = {{
    {"MediaCenter", "MediaCenter"},
    {"PreviousTrack", "PreviousTrack"},
    {"NextTrack", "NextTrack"},
    {"PlayPause", "PlayPause"},
    {"Stop", "Stop"},
    {"Mute", "Mute"},
    {"VolInc", "VolInc"},
    {"VolDec", "VolDec"},
}};
constexpr std::array<EntryDef, 10> kEditor = {{
    {"Copy", "Copy"},
    {"Cut", "Cut"},
    {"New", "New"},
    {"Open", "Open"},
    {"Paste", "Paste"},
    {"Print", "Print"},
    {"Repeat", "Repeat"},
    {"Save", "Save"},
    {"SelectAll", "SelectAll"},
    {"Cancel", "Cancel"},
}};
constexpr std::array<EntryDef, 12> kWindow = {{
    {"MyComputer", "MyComputer"},
    {"WindowMail", "WindowMail"},
    {"ACHome", "ACHome"},
    {"WindowWebSearch", "WindowWebSearch"},
    {"CloseWindow", "CloseWindow"},
    {"Search", "Search"},
    {"Max", "Max"},
    {"Min", "Min"},
    {"WindowFiles", "File"},
    {"WindowGUI", "WIN"},
    {"Desktop", "Desktop"},
    {"Execute", "Execute"},
}};
constexpr std::array<EntryDef, 4> kTail = {{
    {"MouseBtnRepeat", "MS Repeat"},
    {"KeyboardRepeat", "Keyboard Repeat"},
    {"HotKey", "Hot Key"},
    {"KeyDisable", "Disable"},
}};

// Linear search by exact name. The first template with that name wins, and -1 marks a name that no
// template has.
int TemplateIndex(std::string_view name) {
  const auto templates = ActionTemplates();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    if (templates[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Entries are added in table order, each with its own name, its caption and the tag found for its
// name.
template <std::size_t N>
void AddLeaves(MenuTree& menu, int parent, const std::array<EntryDef, N>& entries) {
  for (const EntryDef& entry : entries) {
    menu.AddEntry(parent, std::string(entry.name), std::string(entry.caption),
                  TemplateIndex(entry.name));
  }
}

}  // namespace

// The order of these calls is the menu's order. AddSubMenu returns the new submenu, which becomes
// the parent of its leaves.
void BuildButtonMenu(MenuTree& menu) {
  AddLeaves(menu, kMenuRoot, kTop);
  AddLeaves(menu, menu.AddSubMenu(kMenuRoot, "MultiMedia", "Multi Media"), kMultiMedia);
  AddLeaves(menu, menu.AddSubMenu(kMenuRoot, "Editor", "Editor"), kEditor);
  AddLeaves(menu, menu.AddSubMenu(kMenuRoot, "Window", "Window"), kWindow);
  AddLeaves(menu, kMenuRoot, kTail);
}

const ActionTemplate* EntryTemplate(const MenuNode& entry) {
  const auto templates = ActionTemplates();
  // Submenus, the -1 tag of unmatched names and tags past the template list all give nullptr, so
  // the index below always lies inside ActionTemplates().
  if (entry.subMenu || entry.tag < 0 || static_cast<std::size_t>(entry.tag) >= templates.size()) {
    return nullptr;
  }
  return &templates[static_cast<std::size_t>(entry.tag)];
}

}  // namespace qv

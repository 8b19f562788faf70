// Names of picture-only controls from the language tables, and the main window's roles.

#include "shell/accessible_names.h"

#include <array>
#include <optional>

#include "base/utf16.h"
#include "pages/main_pages.h"

namespace qv {
namespace {

// The language tables' names of the controls; '#' at the end of a control's name stands for
// its number, which fills the text's "%1".
struct PictureName {
  std::string_view control;
  TextId text;
};

constexpr std::array<PictureName, 13> kPictureNames = {{
    {"WWW", 114},
    {"Online", 115},
    {"BUTTON_MIN", 116},
    {"BUTTON_EXIT", 117},
    {"Exit", 117},
    {"Create", 118},
    {"Edit", 119},
    {"Mode Settings", 120},
    {"browser1", 121},
    {"Radio scrollspeed_ON_OFF", 122},
    {"Mode#", 123},
    {"DPICheck#", 124},
    {"DPI#", 125},
}};

// The number after `prefix` in a control's name ("DPI3" -> "3"), none when it is not one.
std::optional<std::string_view> NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  for (char ch : rest) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  return rest;
}

std::string Filled(std::string text, std::string_view number) {
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, number);
  return text;
}

bool IsPageTab(std::string_view name) {
  for (const PageInfo& page : Pages()) {
    if (page.tab == name) return true;
  }
  return false;
}

struct TopicName {
  std::string_view control;
  TextId text;
};

// The sliders and spins are named by the caption above them.
constexpr std::array<TopicName, 6> kValueTopics = {{
    {"Slider Pointer Speed", 102},
    {"Spin Pointer Speed", 102},
    {"Slider Double Click Speed", 105},
    {"Spin Double Click Speed", 105},
    {"Scroll speed", 104},
    {"Spin scroll speed", 104},
}};

constexpr TextId kTextMacro = 7;
constexpr TextId kTextButton = 92;

}  // namespace

std::string PictureControlName(std::string_view control, const UiLanguage& language) {
  for (const PictureName& entry : kPictureNames) {
    const std::string_view key = entry.control;
    if (!key.ends_with('#')) {
      if (key == control) return language.UiText(entry.text);
      continue;
    }
    if (const auto number = NumberAfter(control, key.substr(0, key.size() - 1))) {
      return Filled(language.UiText(entry.text), *number);
    }
  }
  return {};
}

ControlDescription DescribeMainWindowControl(const TSkinButton& c, const UiLanguage& language) {
  const std::string_view name = c.Name;
  // The profile name markers only frame the profile buttons, and the mouse picture's hot spots
  // repeat the button list beside it.
  if ((name.starts_with("Profile ") && name.ends_with(" name")) || NumberAfter(name, "BtnExt")) {
    return {.shown = false, .role = std::nullopt, .name = {}};
  }
  ControlDescription d = DescribeSkinControl(
      c, [&language](std::string_view control) { return PictureControlName(control, language); });
  if (name == "Software Version" || name == "Firmware Version") d.role = AccessibleRole::StaticText;
  if (IsPageTab(name)) {
    d.role = AccessibleRole::PageTab;
    if (name == "Macro" && c.Text.empty()) d.name = language.UiText(kTextMacro);
  }
  if (name == "Radio scrollspeed_ON_OFF") d.role = AccessibleRole::CheckBox;
  // The polling rates are named by their pictures' numbers: "500Hz" reads "500 Hz".
  if (c.Text.empty() && name.ends_with("Hz") && NumberAfter(name.substr(0, name.size() - 2), "")) {
    d.name = std::string(name.substr(0, name.size() - 2)) + " Hz";
  }
  for (const TopicName& topic : kValueTopics) {
    if (topic.control == name) d.name = language.UiText(topic.text);
  }
  // "BUTTON 3: Middle Button": which of the mouse's buttons, and its function.
  if (const auto number = NumberAfter(name, "Btn")) {
    std::string label = language.UiText(kTextButton) + " " + std::string(*number);
    if (!c.Text.empty()) label += ": " + Utf16ToUtf8(c.Text);
    d.name = std::move(label);
  }
  return d;
}

}  // namespace qv

// Names of picture-only controls in the languages that have them, and the main window's roles.

#include "shell/accessible_names.h"

#include <array>
#include <optional>

#include "base/utf16.h"
#include "pages/main_pages.h"

namespace qv {
namespace {

// English first; then French, Spanish and German. '#' stands for the control's number.
struct PictureName {
  std::string_view control;
  std::array<std::string_view, 4> text;
};

constexpr std::array<PictureName, 13> kPictureNames = {{
    {"WWW", {"Website", "Site web", "Sitio web", "Webseite"}},
    {"Online", {"Online support", "Assistance en ligne", "Asistencia en línea", "Online-Support"}},
    {"BUTTON_MIN", {"Minimize", "Réduire", "Minimizar", "Minimieren"}},
    {"BUTTON_EXIT", {"Close", "Fermer", "Cerrar", "Schließen"}},
    {"Exit", {"Close", "Fermer", "Cerrar", "Schließen"}},
    {"Create", {"New profile", "Nouveau profil", "Nuevo perfil", "Neues Profil"}},
    {"Edit", {"Edit profile", "Modifier le profil", "Editar perfil", "Profil bearbeiten"}},
    {"Mode Settings",
     {"Mode settings", "Réglages du mode", "Ajustes de modo", "Moduseinstellungen"}},
    {"browser1", {"Browse", "Parcourir", "Examinar", "Durchsuchen"}},
    {"Radio scrollspeed_ON_OFF",
     {"Scroll by lines", "Défilement par lignes", "Desplazamiento por líneas",
      "Zeilenweise blättern"}},
    {"Mode#", {"Level #", "Niveau #", "Nivel #", "Stufe #"}},
    {"DPICheck#", {"Level # on", "Niveau # actif", "Nivel # activo", "Stufe # aktiv"}},
    {"DPI#", {"Level # DPI", "DPI du niveau #", "DPI del nivel #", "DPI der Stufe #"}},
}};

// Which column of the table the language in use reads.
std::size_t Column(const UiLanguage& language) {
  const LanguageInfo* info = FindLanguage(language.CurrentTable());
  const std::string_view locale = info != nullptr ? info->locale : std::string_view("en");
  if (locale.starts_with("fr")) return 1;
  if (locale.starts_with("es")) return 2;
  if (locale.starts_with("de")) return 3;
  return 0;
}

// The number after `prefix` in a control's name ("DPI3" -> "3"), none when it is not one.
std::optional<std::string_view> NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  for (char ch : rest) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  return rest;
}

std::string Filled(std::string_view text, std::string_view number) {
  std::string out(text);
  if (const auto at = out.find('#'); at != std::string::npos) out.replace(at, 1, number);
  return out;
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
  const std::size_t column = Column(language);
  for (const PictureName& entry : kPictureNames) {
    const std::string_view key = entry.control;
    const std::string_view text = entry.text[column].empty() ? entry.text[0] : entry.text[column];
    if (!key.ends_with('#')) {
      if (key == control) return std::string(text);
      continue;
    }
    if (const auto number = NumberAfter(control, key.substr(0, key.size() - 1))) {
      return Filled(text, *number);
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

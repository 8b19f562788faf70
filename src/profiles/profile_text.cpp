/*
 * Writes one profile record out as plain text and as JSON, covering the same fields in the same
 * order: name, game path, the seven buttons, polling rate, selected and effective level, the six
 * DPI levels, lighting, pointer settings and checksum. Labels and key names come from the caller's
 * ProfileTextNames callbacks. An empty callback, or an empty answer from one, falls back to an
 * empty label or "key N". The JSON side is a small string builder: JsonObject and JsonArray join
 * values that are already rendered, so each nested value is finished as JSON text before it is
 * inserted.
 */
#include "profiles/profile_text.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/utf16.h"

namespace qv {
namespace {

// Sixteen entries, so any value masked to its low four bits indexes inside the array. Kinds with
// no ActionKind enumerator print as "kind N".
constexpr std::array<std::string_view, 16> kKindNames = {
    "mouse",   "kind 1",  "hot key",        "key repeat",   "multimedia", "editor",
    "windows", "macro",   "dpi or disable", "mouse repeat", "kind 10",    "kind 11",
    "kind 12", "kind 13", "kind 14",        "kind 15",
};

// The mouse buttons have no key usage, so no key table names them.
constexpr std::array<std::string_view, 5> kMouseButtonNames = {
    "Mouse Left", "Mouse Right", "Mouse Middle", "Mouse Back", "Mouse Forward",
};
// KeyIndex values 135 to 139 map onto kMouseButtonNames 0 to 4. For example, 137 gives "Mouse
// Middle".
constexpr std::uint8_t kFirstMouseButton = 135;

// Writes "0x" and then at least `digits` upper-case hex digits, zero-padded. For example,
// Hex(0xAB, 4) gives "0x00AB". Sixteen bytes hold the prefix, eight digits and the terminator.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// COLORREF 0x00BBGGRR as the usual #RRGGBB.
std::string HtmlColour(std::uint32_t colorref) {
  char text[16];
  // The low byte of a COLORREF is red, so the bytes are printed in reverse order. For example,
  // 0x00336699 gives "#996633".
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colorref & 0xFF, (colorref >> 8) & 0xFF,
                (colorref >> 16) & 0xFF);
  return text;
}

// The fixed mouse-button names take precedence over the callback, and "key N" is used only when
// the callback is absent or answers empty.
std::string KeyName(const ProfileTextNames& names, std::uint8_t keyIndex) {
  if (keyIndex >= kFirstMouseButton && keyIndex < kFirstMouseButton + kMouseButtonNames.size()) {
    return std::string(kMouseButtonNames[keyIndex - kFirstMouseButton]);
  }
  std::string name = names.keyName ? names.keyName(keyIndex) : std::string();
  return name.empty() ? "key " + std::to_string(keyIndex) : name;
}

std::string Label(const ProfileTextNames& names, std::uint8_t textId) {
  return names.label ? names.label(textId) : std::string();
}

// Loops to UsedEventCount rather than the stored count, so a file claiming more than 40 events
// stays inside the event bytes. Each event is "+" for a press or "-" for a release, then its name.
// For example, "+key 4 -key 4". An action with no events prints "none".
std::string EventsText(const ActionBlock& a, const ProfileTextNames& names) {
  std::string text;
  for (int i = 0; i < a.UsedEventCount(); ++i) {
    if (!text.empty()) text += ' ';
    text += a.IsPress(i) ? '+' : '-';
    text += KeyName(names, a.Event(i));
  }
  return text.empty() ? "none" : text;
}

// A set kNoModifier byte wins over every other flag. Otherwise the set flags are joined in the
// order Ctrl, Shift, Alt, Win. For example, Ctrl and Alt give "Ctrl+Alt".
std::string HotKeyText(const ButtonAction& b) {
  if (b.HotKeyFlagSet(ButtonAction::kNoModifier)) return "no modifier";
  std::string text;
  const std::pair<ButtonAction::HotKeyFlag, const char*> flags[] = {{ButtonAction::kCtrl, "Ctrl"},
                                                                    {ButtonAction::kShift, "Shift"},
                                                                    {ButtonAction::kAlt, "Alt"},
                                                                    {ButtonAction::kWin, "Win"}};
  for (const auto& [flag, name] : flags) {
    if (!b.HotKeyFlagSet(flag)) continue;
    if (!text.empty()) text += '+';
    text += name;
  }
  return text.empty() ? "none" : text;
}

void AppendLine(std::string& out, const std::string& line) {
  out += line;
  out += '\n';
}

// The button number j is 0-based in the record and shown 1-based, along with its element name
// "BtnN". A record has no pre-rendered label, so the raw text id and kind byte are printed beside
// the decoded ones.
void AppendButtonText(std::string& out, const ProfileRecord& r, int j,
                      const ProfileTextNames& names) {
  const ButtonAction b = r.Button(j);
  const ActionBlock a = b.Action();
  const std::string n = std::to_string(j + 1);
  std::string line = "button " + n + " (Btn" + n + "): " + std::string(ActionKindName(a.Kind())) +
                     " \"" + Label(names, a.TextId()) + "\" (text " + std::to_string(a.TextId()) +
                     ", kind byte " + Hex(a.RawKind(), 2) + ")";
  AppendLine(out, line);
  // A zero code is printed bare, without a key-name lookup.
  std::string code = a.Code() == 0 ? "0" : Hex(a.Code(), 2) + " " + KeyName(names, a.Code());
  AppendLine(out, "  code " + code + ", button index " + std::to_string(a.ButtonIndex()) +
                      ", events " + std::to_string(a.EventCount()) + ", check byte " +
                      Hex(a.CheckByte(), 2));
  AppendLine(out, "  events: " + EventsText(a, names));
  // The modifier flags and the macro name occupy the same bytes, so each is shown only for its own
  // kind.
  if (a.Kind() == kKindHotKey) AppendLine(out, "  modifiers: " + HotKeyText(b));
  if (a.Kind() == kKindMacro) AppendLine(out, "  macro name: " + RecordTextToUtf8(b.MacroName()));
  AppendLine(out, "  repeat " + std::to_string(b.RepeatCount()) + ", delay flags " +
                      Hex(b.DelayFlags(), 2) + ", fixed delay " + std::to_string(b.FixedDelay()) +
                      ", loop times " + std::to_string(b.LoopTimes()) + ", until press " +
                      std::to_string(b.LoopUntilPress()) + ", until release " +
                      std::to_string(b.LoopUntilRelease()));
}

// Shows both the stored palette index and custom colour and the colour LevelColour resolves from
// them. Levels 3 to 5 are marked as not used.
std::string LevelText(const ProfileRecord& r, int k) {
  const DpiLevel l = r.Level(k);
  const std::uint32_t colour = LevelColour(r, k);
  return "level " + std::to_string(k) + ": enabled " + std::to_string(l.enabled) + ", step " +
         std::to_string(l.dpiStep) + ", palette " + std::to_string(l.paletteIndex) + ", custom " +
         Hex(l.customColor, 6) + ", colour " + Hex(colour, 6) + " " + HtmlColour(colour) +
         (k >= kUsedDpiLevelCount ? " (not used)" : "");
}

// Minimal JSON writing: the output is one object built field by field.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Fields appear in call order, and duplicate keys are not checked. Without an indent the object is
// one line with ", " between fields. With an indent each field starts a new indented line and the
// closing brace sits alone at column 0.
class JsonObject {
 public:
  JsonObject() = default;
  // One field per line, for the outermost object.
  explicit JsonObject(std::string_view indent) : indent_(indent) {}

  JsonObject& Field(std::string_view key, const std::string& rawValue) {
    // A comma is added before every field except the first.
    if (!body_.empty()) body_ += indent_.empty() ? ", " : ",";
    if (!indent_.empty()) body_ += "\n" + indent_;
    body_ += JsonString(key) + ": " + rawValue;
    return *this;
  }
  JsonObject& Int(std::string_view key, long long value) {
    return Field(key, std::to_string(value));
  }
  JsonObject& Bool(std::string_view key, bool value) {
    return Field(key, value ? "true" : "false");
  }
  JsonObject& Text(std::string_view key, std::string_view value) {
    return Field(key, JsonString(value));
  }
  [[nodiscard]] std::string Str() const { return "{" + body_ + (indent_.empty() ? "}" : "\n}"); }

 private:
  std::string indent_;
  std::string body_;
};

std::string JsonArray(const std::vector<std::string>& items, std::string_view indent = "") {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += (i == 0 ? "" : ",");
    if (!indent.empty()) out += "\n" + std::string(indent);
    out += items[i];
  }
  // The closing bracket is indented two characters less than the items. For example, items at "
  // " close at "  ", the field depth of the outer object. A non-empty indent must therefore have
  // at least two characters, or substr(2) throws.
  if (!indent.empty() && !items.empty()) out += "\n" + std::string(indent.substr(2));
  return out + "]";
}

// The events array is compact, one object per event. codeName is empty when the code is 0.
std::string ButtonJson(const ProfileRecord& r, int j, const ProfileTextNames& names) {
  const ButtonAction b = r.Button(j);
  const ActionBlock a = b.Action();
  std::vector<std::string> events;
  for (int i = 0; i < a.UsedEventCount(); ++i) {
    events.push_back(JsonObject()
                         .Int("key", a.Event(i))
                         .Text("name", KeyName(names, a.Event(i)))
                         .Bool("press", a.IsPress(i))
                         .Str());
  }
  JsonObject o;
  o.Int("button", j + 1)
      .Text("element", "Btn" + std::to_string(j + 1))
      .Int("kind", a.Kind())
      .Text("kindName", ActionKindName(a.Kind()))
      .Int("kindByte", a.RawKind())
      .Int("textId", a.TextId())
      .Text("label", Label(names, a.TextId()))
      .Int("code", a.Code())
      .Text("codeName", a.Code() == 0 ? "" : KeyName(names, a.Code()))
      .Int("buttonIndex", a.ButtonIndex())
      .Int("eventCount", a.EventCount())
      .Int("checkByte", a.CheckByte())
      .Field("events", JsonArray(events))
      .Int("repeatCount", b.RepeatCount())
      .Int("delayFlags", b.DelayFlags())
      .Int("fixedDelay", b.FixedDelay())
      .Int("loopTimes", b.LoopTimes())
      .Int("loopUntilPress", b.LoopUntilPress())
      .Int("loopUntilRelease", b.LoopUntilRelease());
  // Added after the fixed fields, and only for the kind that owns those bytes, as in the text
  // form.
  if (a.Kind() == kKindHotKey) o.Text("modifiers", HotKeyText(b));
  if (a.Kind() == kKindMacro) o.Text("macroName", RecordTextToUtf8(b.MacroName()));
  return o.Str();
}

// "colour" is the resolved COLORREF as a number, and "rgb" is the same value as #RRGGBB.
std::string LevelJson(const ProfileRecord& r, int k) {
  const DpiLevel l = r.Level(k);
  return JsonObject()
      .Int("level", k)
      .Int("enabled", l.enabled)
      .Int("dpiStep", l.dpiStep)
      .Int("paletteIndex", l.paletteIndex)
      .Int("customColor", l.customColor)
      .Int("colour", LevelColour(r, k))
      .Text("rgb", HtmlColour(LevelColour(r, k)))
      .Bool("used", k < kUsedDpiLevelCount)
      .Str();
}

}  // namespace

std::string_view ActionKindName(std::uint8_t kind) {
  // The mask keeps the index inside the sixteen names, whatever the high bits of the kind byte
  // hold.
  return kKindNames[kind & 0x0F];
}

std::string RecordTextToUtf8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

std::string ProfileAsText(const ProfileRecord& r, const ProfileTextNames& names) {
  std::string out;
  AppendLine(out, "name: " + RecordTextToUtf8(r.Name()));
  AppendLine(out, "game path: " + RecordTextToUtf8(r.GamePath()));
  for (int j = 0; j < kButtonCount; ++j) AppendButtonText(out, r, j, names);
  // The stored rate code is multiplied by 125. For example, code 2 prints "250 Hz".
  AppendLine(out, "polling rate: " + std::to_string(r.PollingRate() * 125) + " Hz (code " +
                      std::to_string(r.PollingRate()) + ")");
  AppendLine(out, "selected level: " + std::to_string(r.SelectedLevel()) + " (works as level " +
                      std::to_string(EffectiveLevel(r)) + ")");
  for (int k = 0; k < kDpiLevelCount; ++k) AppendLine(out, LevelText(r, k));
  AppendLine(out, "lighting: light flag " + std::to_string(r.LightFlag()) + ", reserved " +
                      std::to_string(r.Reserved()) + ", breath mode " +
                      std::to_string(r.BreathMode()) + ", breath speed " +
                      std::to_string(r.BreathSpeed()) + ", light level " +
                      std::to_string(r.LightLevel()));
  AppendLine(out, "pointer: speed " + std::to_string(r.PointerSpeed()) + ", enhance precision " +
                      std::to_string(r.EnhancePrecision()) + ", double-click " +
                      std::to_string(r.DoubleClickTime()) + " ms, wheel " +
                      std::to_string(r.WheelLines()) + " lines, wheel one page " +
                      std::to_string(r.WheelOnePage()));
  // The checksum is recomputed from the bytes. The computed value is printed only when it differs
  // from the stored one.
  const bool verifies = ChecksumVerifies(r);
  AppendLine(out, "checksum: " + Hex(r.StoredChecksum(), 4) +
                      (verifies ? " (verifies)"
                                : " (does not verify: the bytes give " +
                                      Hex(ProfileChecksum(r), 4) + ")"));
  return out;
}

std::string ProfileAsJson(const ProfileRecord& r, const ProfileTextNames& names) {
  std::vector<std::string> buttons;
  for (int j = 0; j < kButtonCount; ++j) buttons.push_back(ButtonJson(r, j, names));
  std::vector<std::string> levels;
  for (int k = 0; k < kDpiLevelCount; ++k) levels.push_back(LevelJson(r, k));
  // The outer object puts one field per line at two spaces. The button and level arrays use four
  // spaces so that their items sit one level deeper.
  JsonObject o("  ");
  o.Text("name", RecordTextToUtf8(r.Name()))
      .Text("gamePath", RecordTextToUtf8(r.GamePath()))
      .Field("buttons", JsonArray(buttons, "    "))
      .Field("pollingRate",
             JsonObject().Int("code", r.PollingRate()).Int("hz", r.PollingRate() * 125).Str())
      .Int("selectedLevel", r.SelectedLevel())
      .Int("effectiveLevel", EffectiveLevel(r))
      .Field("dpiLevels", JsonArray(levels, "    "))
      .Field("lighting", JsonObject()
                             .Int("lightFlag", r.LightFlag())
                             .Int("reserved", r.Reserved())
                             .Int("breathMode", r.BreathMode())
                             .Int("breathSpeed", r.BreathSpeed())
                             .Int("lightLevel", r.LightLevel())
                             .Str())
      .Field("pointer", JsonObject()
                            .Int("pointerSpeed", r.PointerSpeed())
                            .Int("enhancePrecision", r.EnhancePrecision())
                            .Int("doubleClickTime", r.DoubleClickTime())
                            .Int("wheelLines", r.WheelLines())
                            .Int("wheelOnePage", r.WheelOnePage())
                            .Str())
      .Field("checksum", JsonObject()
                             .Int("stored", r.StoredChecksum())
                             .Int("computed", ProfileChecksum(r))
                             .Bool("verifies", ChecksumVerifies(r))
                             .Str());
  // Str ends at the closing brace, so the newline makes the JSON end in a line break, as the text
  // form does.
  return o.Str() + "\n";
}

}  // namespace qv

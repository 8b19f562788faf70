/*
 * Builds the fixed table of 44 built-in actions and looks them up by name. Each entry is an
 * ActionBlock whose kind, text id and code are set directly, with an optional list of key events
 * appended in order. Chord and WindowMenu expand common shortcut shapes into those event lists,
 * and Make does the actual filling. The table is built once, on the first call to ActionTemplates,
 * and FindActionTemplate searches that same storage, so each returned pointer or span refers to
 * one static array.
 */
#include "profiles/action_templates.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "keys/key_codes.h"

namespace qv {
namespace {

// One key event of a template: a key index and whether it is a press (true) or a release.
struct Ev {
  std::uint8_t key;
  bool press;
};

// Fills a zero-initialized block. The check byte is computed for zero events and set before any
// event is appended. The events go in exactly as listed, so the caller's order is the order of
// presses and releases.
ActionTemplate Make(std::string_view name, std::uint8_t kind, std::uint8_t textId,
                    std::uint8_t code, std::initializer_list<Ev> events = {}) {
  ActionTemplate t{name, {}};
  t.block.SetKind(kind);
  t.block.SetTextId(textId);
  t.block.SetCode(code);
  t.block.SetCheckByte(CheckByteFor(0));
  for (const Ev& e : events) t.block.AppendEvent(e.key, e.press);
  return t;
}

// Modifier held around one letter, as an editor or Windows shortcut sends it.
ActionTemplate Chord(std::string_view name, std::uint8_t kind, std::uint8_t textId,
                     std::uint8_t modifier, std::uint8_t key) {
  // Nests the key inside the modifier: for "Copy" the events are LeftCtrl press, 0x03 press, 0x03
  // release, LeftCtrl release.
  return Make(name, kind, textId, 0,
              {{modifier, true}, {key, true}, {key, false}, {modifier, false}});
}

// Alt+Space opens the window menu; the letter then picks its entry.
ActionTemplate WindowMenu(std::string_view name, std::uint8_t textId, std::uint8_t letter) {
  // Alt and Space are both released before the letter is pressed, so the letter reaches the opened
  // menu without Alt held.
  return Make(name, kKindWindows, textId, 0,
              {{kKeyIndexLeftAlt, true},
               {kKeyIndexSpace, true},
               {kKeyIndexSpace, false},
               {kKeyIndexLeftAlt, false},
               {letter, true},
               {letter, false}});
}

// The array's size must match the entry count; a 45th entry would not compile. Entries with a
// nonzero code carry no events, and event-only entries pass code 0.
std::array<ActionTemplate, 44> BuildTemplates() {
  return {{
      Make("KeyboardRepeat", kKindKeyRepeat, 17, 0),
      Make("MouseBtnRepeat", kKindMouseRepeat, 18, 0),
      Make("HotKey", kKindHotKey, 19, 0),
      Make("MouseBtnLeft", kKindMouse, 13, 0x87),
      Make("MouseBtnRight", kKindMouse, 14, 0x88),
      Make("MouseBtnMid", kKindMouse, 15, 0x89),
      Make("MouseBtn4B", kKindMouse, 20, 0x8A),
      Make("MouseBtn5F", kKindMouse, 21, 0x8B),
      Make("MouseBtnLDBClick", kKindMouse, 16, 0,
           {{kKeyIndexMouseLeft, true},
            {kKeyIndexMouseLeft, false},
            {kKeyIndexMouseLeft, true},
            {kKeyIndexMouseLeft, false}}),
      Make("FireKey", kKindMouse, 9, 0,
           {{kKeyIndexMouseLeft, true},
            {kKeyIndexMouseLeft, false},
            {kKeyIndexMouseLeft, true},
            {kKeyIndexMouseLeft, false},
            {kKeyIndexMouseLeft, true},
            {kKeyIndexMouseLeft, false}}),
      Make("MediaCenter", kKindMultimedia, 22, 0x7C),
      Make("PreviousTrack", kKindMultimedia, 23, 0x7A),
      Make("NextTrack", kKindMultimedia, 24, 0x7B),
      Make("PlayPause", kKindMultimedia, 25, 0x78),
      Make("Stop", kKindMultimedia, 26, 0x79),
      Make("Mute", kKindMultimedia, 27, 0x75),
      Make("VolInc", kKindMultimedia, 28, 0x77),
      Make("VolDec", kKindMultimedia, 29, 0x76),
      Chord("Copy", kKindEditor, 36, kKeyIndexLeftCtrl, 0x03),
      Chord("Cut", kKindEditor, 37, kKeyIndexLeftCtrl, 0x18),
      Chord("New", kKindEditor, 38, kKeyIndexLeftCtrl, 0x0E),
      Chord("Open", kKindEditor, 39, kKeyIndexLeftCtrl, 0x0F),
      Chord("Paste", kKindEditor, 40, kKeyIndexLeftCtrl, 0x16),
      Chord("Print", kKindEditor, 41, kKeyIndexLeftCtrl, 0x10),
      Chord("Repeat", kKindEditor, 42, kKeyIndexLeftCtrl, 0x19),
      Chord("Save", kKindEditor, 43, kKeyIndexLeftCtrl, 0x13),
      Chord("SelectAll", kKindEditor, 44, kKeyIndexLeftCtrl, 0x01),
      Chord("Cancel", kKindEditor, 45, kKeyIndexLeftCtrl, 0x1A),
      Make("MyComputer", kKindWindows, 46, 0x7D),
      Make("ACHome", kKindWindows, 47, 0x73),
      Chord("CloseWindow", kKindWindows, 48, kKeyIndexLeftAlt, kKeyIndexF4),
      Chord("Search", kKindWindows, 49, kKeyIndexLeftCtrl, 0x06),
      WindowMenu("Max", 50, 0x18),
      WindowMenu("Min", 51, 0x0E),
      Chord("Desktop", kKindWindows, 52, kKeyIndexLeftWin, 0x04),
      Chord("Execute", kKindWindows, 53, kKeyIndexLeftWin, 0x12),
      Make("WindowGUI", kKindWindows, 57, 0x85),
      Make("WindowMail", kKindWindows, 58, 0x74),
      Make("WindowWebSearch", kKindWindows, 59, 0x71),
      Chord("WindowFiles", kKindWindows, 60, kKeyIndexLeftAlt, 0x06),
      Make("DpiInc", kKindDpiOrDisable, 31, 0),
      Make("DpiDec", kKindDpiOrDisable, 32, 0),
      Make("DpiCycle", kKindDpiOrDisable, 30, 0),
      // Disabling is sent as a single release of "no key".
      Make("KeyDisable", kKindDpiOrDisable, 56, 0, {{0, false}}),
  }};
}

}  // namespace

std::span<const ActionTemplate> ActionTemplates() {
  // A function-local static is initialized once, on first use, and C++ makes that initialization
  // thread-safe. Spans and pointers into it stay valid until the program exits.
  static const std::array<ActionTemplate, 44> templates = BuildTemplates();
  return templates;
}

// A linear, case-sensitive comparison with no trimming. Since no two names in the table are equal,
// the first match is the only one.
const ActionTemplate* FindActionTemplate(std::string_view name) {
  for (const ActionTemplate& t : ActionTemplates()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace qv

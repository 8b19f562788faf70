/*
 * Turns a MouseState into one compact JSON object, built by hand on a string stream. The top-level
 * numbers come first, then a levels array and a buttons array. Each array element is written by
 * its own helper, and a comma goes before every element except the first.
 */
#include "mouse_state_json.h"

#include <sstream>

namespace qv::vr {

namespace {

// Any kind outside the three listed falls out of the switch and is written as "unknown", so the
// output stays valid JSON.
const char* KindName(MouseButtonState::Kind kind) {
  switch (kind) {
    case MouseButtonState::Kind::BuiltIn:
      return "builtin";
    case MouseButtonState::Kind::Single:
      return "single";
    case MouseButtonState::Kind::Sequence:
      return "sequence";
  }
  return "unknown";
}

void AppendButton(std::ostringstream& out, const MouseButtonState& button) {
  // Every numeric field passes through int{} so it prints as a decimal number even when its type
  // is character-sized.
  out << "{\"kind\":\"" << KindName(button.kind) << "\",\"deviceCode\":" << int{button.deviceCode}
      << ",\"events\":[";
  for (std::size_t i = 0; i < button.events.size(); ++i) {
    out << (i ? "," : "") << "{\"press\":" << (button.events[i].press ? "true" : "false")
        << ",\"deviceCode\":" << int{button.events[i].deviceCode} << "}";
  }
  out << "]}";
}

void AppendLevel(std::ostringstream& out, const MouseLevelState& level) {
  out << "{\"red\":" << int{level.red} << ",\"green\":" << int{level.green}
      << ",\"blue\":" << int{level.blue} << ",\"dpiCode\":" << int{level.dpiCode} << "}";
}

}  // namespace

std::string MouseStateJson(const MouseState& state) {
  std::ostringstream out;
  out << "{\"pollingRate\":" << int{state.pollingRate} << ",\"lightCode\":" << int{state.lightCode}
      << ",\"breathCode\":" << int{state.breathCode}
      << ",\"currentLevel\":" << int{state.currentLevel} << ",\"levels\":[";
  for (std::size_t i = 0; i < state.levels.size(); ++i) {
    if (i) out << ",";
    AppendLevel(out, state.levels[i]);
  }
  out << "],\"buttons\":[";
  for (std::size_t i = 0; i < state.buttons.size(); ++i) {
    if (i) out << ",";
    AppendButton(out, state.buttons[i]);
  }
  out << "]}";
  return out.str();
}

}  // namespace qv::vr

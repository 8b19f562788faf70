#pragma once
// What the running application can tell a script about the receiver: its connection, firmware,
// the active profile, the profile the mouse holds and the battery. It travels between the
// application and the command-line tool as one line of "key=value" words.

#include <optional>
#include <string>
#include <string_view>

#include "device/battery_level.h"

namespace qv {

struct ReceiverStatus {
  bool connected = false;
  std::optional<std::string> firmware;  // "1.05"; none without a receiver
  int activeProfile = 0;                // slot 0..4
  std::optional<int> heldSlot;          // the slot last written to the mouse, if known
  std::optional<BatteryReading> battery;
  friend bool operator==(const ReceiverStatus&, const ReceiverStatus&) = default;
};

// "connected=1 firmware=1.05 active=0 held=2 percent=60 centivolts=392"; "-" for none.
[[nodiscard]] std::string EncodeReceiverStatus(const ReceiverStatus& status);
// The line back; none when a word is missing or malformed (an older or newer program).
[[nodiscard]] std::optional<ReceiverStatus> DecodeReceiverStatus(std::string_view line);

}  // namespace qv

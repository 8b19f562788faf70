/*
 * Round-trips ReceiverStatus through EncodeReceiverStatus and DecodeReceiverStatus, and checks
 * that Decode returns nullopt for lines that depart from the encoded form. The form is six
 * space-separated key=value words in fixed order, with "-" for an absent field.
 */
#include "device/receiver_status.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ReceiverStatus, line_carries_every_field_and_its_absence) {
  // One status with every field set and one with every optional field absent; the line is printed
  // on failure.
  const ReceiverStatus cases[] = {
      {.connected = true,
       .firmware = "1A.03",
       .activeProfile = 4,
       .heldSlot = 0,
       .battery = BatteryReading{.percent = 5, .centiVolts = 306}},
      {.connected = false,
       .firmware = std::nullopt,
       .activeProfile = 0,
       .heldSlot = std::nullopt,
       .battery = std::nullopt},
  };
  for (const ReceiverStatus& status : cases) {
    const std::string line = EncodeReceiverStatus(status);
    EXPECT_EQ(DecodeReceiverStatus(line), status) << line;
  }
}

TEST(ReceiverStatus, malformed_lines_are_refused) {
  // Each line breaks one rule: empty, a missing word, a flag written as yes, "-" where active
  // needs a number, a non-numeric held, a battery with only its percent, and a doubled space, so
  // separators must be exact.
  const char* lines[] = {
      "",
      "connected=1 firmware=1.05 active=0 held=- percent=60",  // a word missing
      "connected=yes firmware=1.05 active=0 held=- percent=- centivolts=-",
      "connected=1 firmware=1.05 active=- held=- percent=- centivolts=-",
      "connected=1 firmware=1.05 active=0 held=x percent=- centivolts=-",
      "connected=1 firmware=1.05 active=0 held=- percent=60 centivolts=-",  // half a reading
      "connected=1  firmware=1.05 active=0 held=- percent=- centivolts=-",
  };
  for (const char* line : lines) EXPECT_FALSE(DecodeReceiverStatus(line).has_value()) << line;
}

}  // namespace
}  // namespace qv

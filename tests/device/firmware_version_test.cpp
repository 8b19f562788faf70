/*
 * FirmwareVersionText prints high and low byte in hex around a dot, dropping only a leading zero
 * of the high byte: 0x0105 gives 1.05.
 */
#include "device/firmware_version.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FirmwareVersion, text_hides_only_a_zero_top_digit) {
  const struct {
    std::uint16_t version;
    const char* text;
  } cases[] = {
      {0x0105, "1.05"},  {0x0010, "0.10"}, {0x1A03, "1A.03"},
      {0x2000, "20.00"}, {0x0000, "0.00"}, {0xFFFF, "FF.FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirmwareVersionText(c.version), c.text) << c.text;
}

}  // namespace
}  // namespace qv

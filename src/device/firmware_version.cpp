/*
 * Turns a 16-bit release number into hexadecimal text one nibble per digit, leaving out only a
 * zero top digit, so 0x0005 gives 0.05.
 */
#include "device/firmware_version.h"

namespace qv {

std::string FirmwareVersionText(std::uint16_t version) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto digit = [version](int shift) { return kDigits[(version >> shift) & 0x0F]; };
  std::string text;
  if ((version >> 12) != 0) text += digit(12);
  text += digit(8);
  text += '.';
  text += digit(4);
  text += digit(0);
  return text;
}

}  // namespace qv

/*
 * Builds the text of the udev rule file: a comment header, then one line that matches hidraw nodes
 * whose USB ancestor has the given vendor and product ids and tags them uaccess.
 */
#include "platform/linux/udev_rule.h"

#include <cstdio>

namespace qv::linux_hid {

std::string UdevRuleText(std::uint16_t vendorId, std::uint16_t productId) {
  // sysfs writes the USB ids in lower-case hexadecimal, four digits.
  char ids[64];
  // %04x pads vendor 0x46d to "046d". With four digits per id, the result is always 49 characters,
  // which fits the 64-byte buffer.
  std::snprintf(ids, sizeof ids, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\"",
                static_cast<unsigned>(vendorId), static_cast<unsigned>(productId));
  return std::string(
             "# qv217r-config: lets the user logged in at the seat open the hidraw nodes of the\n"
             "# QV217R receiver, and nothing else. uaccess takes effect only in a rule file\n"
             "# numbered below 73.\n"
             "SUBSYSTEM==\"hidraw\", ") +
         ids + ", TAG+=\"uaccess\"\n";
}

}  // namespace qv::linux_hid

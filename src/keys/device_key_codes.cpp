/*
 * Looks up a KeyIndex's device key code in DeviceKeyCodeTable.
 */
#include "keys/device_key_codes.h"

namespace qv {

std::optional<DeviceKeyCode> DeviceKeyCodeFromKeyIndex(KeyIndex index) {
  return DeviceKeyCodeTable[index];
}

}  // namespace qv

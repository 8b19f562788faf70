#include "keys/key_codes.h"

namespace qv {

KeyIndex KeyIndexFromUsage(KeyUsage usage) {
  if (usage == kNoUsage) return kKeyIndexNone;
  // Ascending search: where two indices shared a usage, the lower one would win.
  for (int index = 0; index < kKeyIndexCount; ++index) {
    if (KeyUsageTable[index] == usage) return static_cast<KeyIndex>(index);
  }
  return kKeyIndexNone;
}

KeyUsage UsageFromKeyIndex(KeyIndex index) {
  return KeyUsageTable[index];
}

}  // namespace qv

// libFuzzer target of the profile record: any 1811 bytes, as a profile file may hold them, are
// checked and shown without an access outside the record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "profiles/profile_record.h"
#include "profiles/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != qv::ProfileRecord::kSize) return 0;
  qv::ProfileRecord record;
  for (std::size_t i = 0; i < size; ++i) record.Bytes()[i] = data[i];
  (void)qv::ChecksumVerifies(record);
  for (int k = 0; k < qv::kDpiLevelCount; ++k) (void)qv::LevelColour(record, k);
  if (qv::EffectiveLevel(record) > 2) std::abort();
  const qv::ProfileTextNames names{};
  (void)qv::ProfileAsText(record, names);
  (void)qv::ProfileAsJson(record, names);
  qv::StoreChecksum(record);
  if (!qv::ChecksumVerifies(record)) std::abort();
  return 0;
}

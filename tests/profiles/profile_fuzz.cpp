// libFuzzer target of the profile files: any bytes as Default2.pro go through the store's own
// reading and repair, and through the text and JSON forms of whatever record results.
// Set QV_FUZZ_SEED_DIR to have the default profiles written there as seeds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "profiles/profile_files.h"
#include "profiles/profile_text.h"
#include "support/fuzz_scratch.h"

namespace {

std::string Image(const qv::ProfileRecord& record) {
  return std::string(record.Bytes().begin(), record.Bytes().end());
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("QV_FUZZ_SEED_DIR")) {
    for (int slot = 0; slot < qv::kProfileCount; ++slot) {
      qv::test::WriteFuzzFile(std::filesystem::path(dir) / ("default" + std::to_string(slot)),
                              Image(qv::DefaultProfile(slot)));
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qv::test::AsText(data, size);
  qv::Settings settings;
  settings.folders.settings = qv::test::FreshFolder("profiles");
  settings.folders.data = settings.folders.settings / "data";
  qv::ProfileStore store(settings);
  const auto file = store.ProfileFilePath(1);
  std::filesystem::create_directories(file.parent_path());
  qv::test::WriteFuzzFile(file, input);

  (void)store.Load(-1);
  const qv::ProfileRecord& loaded = store.Table()[1];
  const bool valid = store.LoadedStatus(1) == qv::ProfileFileStatus::Valid;
  // A valid file is taken as it is; anything else is repaired to the defaults on disk.
  if (valid != (Image(loaded) == input)) std::abort();
  if (!valid && !(loaded == qv::DefaultProfile(1))) std::abort();
  if (FileText(file) != Image(loaded)) std::abort();

  qv::ProfileRecord shown = loaded;
  if (const auto raw = qv::InspectProfileFile(file)) shown = *raw;
  for (int k = 0; k < qv::kDpiLevelCount; ++k) (void)qv::LevelColour(shown, k);
  if (qv::EffectiveLevel(shown) > 2) std::abort();
  const qv::ProfileTextNames names{};
  (void)qv::ProfileAsText(shown, names);
  (void)qv::ProfileAsJson(shown, names);
  return 0;
}

// libFuzzer target of the settings files: the input, split at NUL bytes into config.ini,
// language.ini and currentDpi.ini, goes through the settings loader and its write-backs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/settings.h"
#include "support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = qv::test::AsText(data, size);
  qv::Settings settings;
  settings.folders.settings = qv::test::FreshFolder("settings");
  settings.folders.data = settings.folders.settings / "data";
  const std::filesystem::path files[] = {settings.folders.ConfigIni(),
                                         settings.folders.UserLanguageIni(),
                                         settings.folders.CurrentDpiIni()};
  for (const auto& file : files) {
    if (rest.empty()) break;
    qv::test::WriteFuzzFile(file, qv::test::TakePart(rest));
  }
  const bool loaded = qv::LoadSettings(settings).Ok();
  if (settings.activeProfile < 0 || settings.activeProfile > 4) std::abort();
  const bool dpi = qv::LoadCurrentDpi(settings).Ok();
  if (!loaded) return 0;
  // What was written back reads again, with the values just loaded.
  qv::Settings again;
  again.folders = settings.folders;
  if (!qv::LoadSettings(again).Ok()) std::abort();
  if (again.receiverVid != settings.receiverVid || again.receiverPid != settings.receiverPid ||
      again.activeProfile != settings.activeProfile ||
      again.languageIndex != settings.languageIndex) {
    std::abort();
  }
  if (dpi && (!qv::SaveCurrentDpi(settings, 3) || !qv::LoadCurrentDpi(again).Ok() ||
              again.lastReportedDpi != 3)) {
    std::abort();
  }
  return 0;
}

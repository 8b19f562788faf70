// libFuzzer target of the INI reader: any text reads, writes back unchanged, and a key that is
// set reads back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qv::IniFile ini = qv::IniFile::Parse(text);
  if (ini.Text() != text) std::abort();
  for (const std::string& section : ini.Sections()) {
    for (const std::string& key : ini.Keys(section)) (void)ini.Get(section, key);
  }
  ini.Set("Setting", "VID", "3A5C");
  if (ini.Get("setting", "vid") != std::string("3A5C")) std::abort();
  const qv::IniFile again = qv::IniFile::Parse(ini.Text());
  if (again.Get("Setting", "VID") != std::string("3A5C")) std::abort();
  return 0;
}

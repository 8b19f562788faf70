// libFuzzer target of the language files: any bytes as a table file are read by the loader
// and looked up through every text id.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/language_tables.h"
#include "support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qv::test::AsText(data, size);
  const auto entries = qv::LanguageTables::ParseTable(input);
  if (entries.size() > static_cast<std::size_t>(qv::kTextCount) + 1) std::abort();
  const auto folder = qv::test::FreshFolder("lang");
  qv::test::WriteFuzzFile(folder / "eng.txt", input);
  qv::test::WriteFuzzFile(folder / "german.txt", input);
  const qv::LanguageTables tables = qv::LanguageTables::Load(folder);
  for (int table = 0; table < qv::kLanguageCount; ++table) {
    for (int id = 0; id < qv::kTextCount; ++id) (void)tables.Text(table, id);
  }
  return 0;
}

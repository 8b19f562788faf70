// The tool's output: a character is never split between two console writes, and redirected
// output is the UTF-8 bytes themselves.

#include "platform/win32/win32_console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/temp_folder.h"

namespace qv::win32 {
namespace {

TEST(Win32Console, WholeUtf8PrefixStopsBeforeAnUnfinishedCharacter) {
  struct Case {
    std::string bytes;
    std::size_t whole;
  };
  const Case cases[] = {
      {"", 0},
      {"slot 3\n", 7},
      {"Gr\xC3\xBC\xC3\x9F", 6},  // ü ß, both whole
      {"Gr\xC3", 2},              // ü cut after its lead byte
      {"x\xE2\x82", 1},           // € cut after two of three
      {"x\xF0\x9F\x96\xB1", 5},   // a four-byte character, whole
      {"x\xF0\x9F\x96", 1},       // the same, cut
      {"\x80\x80", 2},            // stray continuation bytes: nothing to wait for
  };
  for (const Case& c : cases) EXPECT_EQ(WholeUtf8Prefix(c.bytes), c.whole) << c.bytes;
}

TEST(Win32Console, RedirectedOutputIsTheUtf8Bytes) {
  test::TempFolder root("qv-console");
  const auto path = root / "out.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    ConsoleStreamBuf buffer(file);
    EXPECT_FALSE(buffer.IsConsole());
    std::ostream out(&buffer);
    out << "Profil \xE2\x80\x9EGr\xC3\xBC\xC3\x9F"
        << "e\xE2\x80\x9C\n"
        << 42;
  }
  CloseHandle(file);
  EXPECT_EQ(root.Read("out.txt"),
            "Profil \xE2\x80\x9EGr\xC3\xBC\xC3\x9F"
            "e\xE2\x80\x9C\n42");
}

}  // namespace
}  // namespace qv::win32

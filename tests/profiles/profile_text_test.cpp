/*
 * Checks the conversion of record text to UTF-8 and the text and JSON views of a profile, with
 * fake name lookups so the expected strings are fixed. Random records show that any bytes format
 * completely and give balanced, escaped JSON.
 */
#include "profiles/profile_text.h"

#include <gtest/gtest.h>

#include <string>

#include "profiles/action_templates.h"

namespace qv {
namespace {

// Labels become "T" plus the id; only key 0x03 has a name, "C", so every other key shows as "key
// N".
ProfileTextNames FakeNames() {
  return {
      .label = [](std::uint8_t id) { return "T" + std::to_string(id); },
      .keyName = [](std::uint8_t key) { return key == 0x03 ? std::string("C") : std::string(); }};
}

TEST(ProfileText, recordText_convertsUtf16IncludingBrokenSurrogates) {
  EXPECT_EQ(RecordTextToUtf8(u"Def\u00e9\u4e2d"), "Def\xC3\xA9\xE4\xB8\xAD");
  EXPECT_EQ(RecordTextToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // An unpaired high surrogate and an unpaired low surrogate each become U+FFFD, the bytes EF BF
  // BD.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_EQ(RecordTextToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(ProfileText, text_showsLabelsEventsAndChecksumState) {
  ProfileRecord r = DefaultProfile(0);
  r.SetAction(3, FindActionTemplate("Copy")->block);
  // The checksum is stored again after the edit so that the text reports it verifies; flipping
  // byte 0 below then breaks it.
  StoreChecksum(r);
  std::string text = ProfileAsText(r, FakeNames());
  EXPECT_NE(text.find("button 4 (Btn4): editor \"T36\""), std::string::npos) << text;
  // In Copy's events + is a press and - a release; 0x7F has no fake name and shows as key 127,
  // while 0x03 shows as C.
  EXPECT_NE(text.find("events: +key 127 +C -C -key 127"), std::string::npos) << text;
  EXPECT_NE(text.find("code 0x87 Mouse Left"), std::string::npos) << text;
  EXPECT_NE(text.find("(verifies)"), std::string::npos);

  r.Bytes()[0] ^= 1;
  text = ProfileAsText(r, FakeNames());
  EXPECT_NE(text.find("does not verify"), std::string::npos);
}

TEST(ProfileText, json_escapesTextFromTheFile) {
  ProfileRecord r = DefaultProfile(0);
  r.SetName(u"a\"b\\c\nd");
  ButtonAction macro = r.Button(2);
  ActionBlock a = macro.Action();
  a.SetKind(kKindMacro);
  a.SetEventCount(200);  // more than the block holds: only 40 are listed
  macro.SetAction(a);
  r.SetButton(2, macro);
  const std::string json = ProfileAsJson(r, FakeNames());
  EXPECT_NE(json.find("\"name\": \"a\\\"b\\\\c\\u000Ad\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"macroName\": \"\""), std::string::npos) << json;
  std::size_t events = 0;
  for (std::size_t at = json.find("\"press\""); at != std::string::npos;
       at = json.find("\"press\"", at + 1)) {
    ++events;
  }
  EXPECT_EQ(events, 40u);
}

// Any 1811 bytes, as an imported file may hold them, are shown without reading past the record.
TEST(ProfileText, arbitraryRecords_formatCompletely) {
  // A fixed-seed linear congruential generator fills each record with bits 16 to 23 of its state,
  // so every run sees the same 200 records.
  unsigned seed = 7;
  for (int round = 0; round < 200; ++round) {
    ProfileRecord r;
    for (auto& b : r.Bytes()) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(seed >> 16);
    }
    const std::string text = ProfileAsText(r, FakeNames());
    EXPECT_NE(text.find("button 7 (Btn7)"), std::string::npos) << round;
    EXPECT_NE(text.find("\nchecksum: "), std::string::npos) << round;
    const std::string json = ProfileAsJson(r, FakeNames());
    int depth = 0;
    bool inString = false;
    // Inside a string every control byte must be escaped, a backslash skips the next character and
    // an unescaped quote closes the string; outside strings, brackets must never close more than
    // they opened.
    for (std::size_t i = 0; i < json.size(); ++i) {
      if (inString) {
        ASSERT_GE(static_cast<unsigned char>(json[i]), 0x20u) << "raw control byte, " << round;
        if (json[i] == '\\')
          ++i;
        else if (json[i] == '"')
          inString = false;
        continue;
      }
      if (json[i] == '"') inString = true;
      if (json[i] == '{' || json[i] == '[') ++depth;
      if (json[i] == '}' || json[i] == ']') --depth;
      ASSERT_GE(depth, 0) << round;
    }
    EXPECT_EQ(depth, 0) << round;
    EXPECT_FALSE(inString) << round;
  }
}

}  // namespace
}  // namespace qv

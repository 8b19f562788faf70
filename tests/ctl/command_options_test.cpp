// The one option parser every command of qv217r-ctl reads its arguments with.

#include "ctl/command_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/no_signals.h"

namespace qv::ctl {
namespace {

using test::NoSignals;

// Slots are decimal 1 to 5 and come back zero-based; leading zeros are allowed ("03" gives 2), but
// spaces, signs and trailing characters are not. USB ids are 1 to 4 hex digits in either case,
// with no sign or prefix.
TEST(CtlOptions, slot_and_usb_id_accept_only_their_ranges) {
  const struct {
    const char* text;
    std::optional<int> slot;
  } slots[] = {{"1", 0},  {"5", 4}, {"03", 2},  {"0", {}},  {"6", {}},
               {"x", {}}, {"", {}}, {"1x", {}}, {" 1", {}}, {"-1", {}}};
  for (const auto& c : slots) EXPECT_EQ(ParseSlot(c.text), c.slot) << c.text;

  const struct {
    const char* text;
    std::optional<std::uint16_t> id;
  } ids[] = {{"3a5c", 0x3A5C}, {"FFFF", 0xFFFF}, {"0", 0},   {"12345", {}},
             {"", {}},         {"g1", {}},       {"-1", {}}, {"0x12", {}}};
  for (const auto& c : ids) EXPECT_EQ(ParseUsbId(c.text), c.id) << c.text;
}

// Every platform factory is left empty, so only option parsing runs. signals_ is declared before
// platform_ and the streams before context_ because those members are built from them.
class CtlOptionsRead : public ::testing::Test {
 protected:
  // Both streams are cleared so each case sees only its own output.
  ParsedOptions Read(const OptionSpec& spec, std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    args_ = std::move(args);
    return ReadCommandOptions(context_, "cmd", args_, spec, "usage: cmd\n");
  }

  NoSignals signals_;
  ToolPlatform platform_{.executableFolder = {},
                         .folderInputs = {},
                         .makeLoop = {},
                         .makeHid = {},
                         .accessRule = {},
                         .pointerSettings = {},
                         .layoutKeyNames = {},
                         .signals = signals_,
                         .handToRunningApp = {}};
  std::ostringstream out_;
  std::ostringstream err_;
  Context context_{platform_, {}, out_, err_};
  std::vector<std::string> args_;
};

// An empty exit means parsing succeeded. SlotOrFile needs exactly one slot or one file. Options
// the spec does not enable (--json, --simulate, --slot for none) and out-of-range or missing
// values are usage errors.
TEST_F(CtlOptionsRead, operands_are_checked_against_what_the_command_needs) {
  const OptionSpec slotOrFile{.operands = Operands::SlotOrFile, .again = true};
  const OptionSpec slotAndFile{.operands = Operands::SlotAndFile};
  const OptionSpec slotOnly{.operands = Operands::SlotOnly};
  const OptionSpec none{.simulate = true};
  const OptionSpec skin{.operands = Operands::File, .skinDir = true};
  const OptionSpec ids{.ids = true};
  const struct {
    const OptionSpec& spec;
    std::vector<std::string> args;
    std::optional<int> exit;
  } cases[] = {
      {slotOrFile, {"--slot", "3"}, {}},
      {slotOrFile, {"--again", "f.pro"}, {}},
      {slotOrFile, {}, kExitUsage},
      {slotOrFile, {"--slot", "1", "f.pro"}, kExitUsage},
      {slotOrFile, {"a.pro", "b.pro"}, kExitUsage},
      {slotOrFile, {"--slot"}, kExitUsage},
      {slotOrFile, {"--slot", "9"}, kExitUsage},
      {slotOrFile, {"--json", "f.pro"}, kExitUsage},
      {slotAndFile, {"f.pro", "--slot", "2"}, {}},
      {slotAndFile, {"--slot", "2"}, kExitUsage},
      {slotOnly, {"--slot", "1"}, {}},
      {slotOnly, {"--slot", "1", "x"}, kExitUsage},
      {none, {"--simulate"}, {}},
      {none, {"extra"}, kExitUsage},
      {none, {"--slot", "1"}, kExitUsage},
      {skin, {"--skin-dir", "d", "a.ini"}, {}},
      {skin, {"--skin-dir"}, kExitUsage},
      {skin, {}, kExitUsage},
      {ids, {"--vid", "1234", "--pid", "abcd"}, {}},
      {ids, {"--vid", "12345"}, kExitUsage},
      {ids, {"--pid"}, kExitUsage},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const ParsedOptions parsed = Read(c.spec, c.args);
    EXPECT_EQ(parsed.exit, c.exit) << line;
    EXPECT_EQ(out_.str(), "") << line;
    // An error is a single line starting with the tool's name, and nothing goes to standard output
    // in either case.
    if (c.exit) {
      // One line, naming the tool.
      EXPECT_EQ(err_.str().rfind("qv217r-ctl: ", 0), 0u) << line << err_.str();
      EXPECT_EQ(err_.str().find('\n'), err_.str().size() - 1) << line << err_.str();
    } else {
      EXPECT_EQ(err_.str(), "") << line;
    }
  }
}

// "--slot 4" is stored as 3. The file stays empty when a slot is given, and a lone --pid leaves
// vid unset.
TEST_F(CtlOptionsRead, values_land_in_their_fields) {
  const ParsedOptions plan =
      Read({.operands = Operands::SlotOrFile, .again = true}, {"--again", "--slot", "4"});
  ASSERT_FALSE(plan.exit);
  EXPECT_EQ(plan.options.slot, 3);
  EXPECT_TRUE(plan.options.again);
  EXPECT_FALSE(plan.options.file);

  const ParsedOptions import = Read({.operands = Operands::SlotAndFile}, {"in.pro", "--slot", "1"});
  ASSERT_FALSE(import.exit);
  EXPECT_EQ(import.options.file, std::filesystem::path("in.pro"));
  EXPECT_EQ(import.options.slot, 0);

  const ParsedOptions rule = Read({.ids = true}, {"--pid", "beef"});
  ASSERT_FALSE(rule.exit);
  EXPECT_FALSE(rule.options.vid);
  EXPECT_EQ(rule.options.pid, 0xBEEF);
}

// --help prints the usage to standard output and exits OK even though SlotOnly's slot is missing.
// An unknown option beside -h still fails, naming it and printing no usage.
TEST_F(CtlOptionsRead, help_wins_over_missing_operands_but_not_over_a_bad_option) {
  const ParsedOptions help = Read({.operands = Operands::SlotOnly}, {"--help"});
  EXPECT_EQ(help.exit, kExitOk);
  EXPECT_EQ(out_.str(), "usage: cmd\n");

  const ParsedOptions bad = Read({.operands = Operands::SlotOnly}, {"-h", "--bogus"});
  EXPECT_EQ(bad.exit, kExitUsage);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("--bogus"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace qv::ctl

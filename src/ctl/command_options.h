#pragma once
// The options of every command, read by one parser: each command says which options it takes
// and which operands (--slot N, a FILE) it needs; the parser gives the usage errors.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/tool.h"

namespace qv::ctl {

// "1".."5" as slot 0..4; nullopt for anything else.
[[nodiscard]] std::optional<int> ParseSlot(std::string_view text);
// One to four hexadecimal digits.
[[nodiscard]] std::optional<std::uint16_t> ParseUsbId(std::string_view text);

// What the operands must be, beside the options.
enum class Operands {
  None,         // nothing
  SlotOrFile,   // either --slot N or one FILE
  SlotAndFile,  // --slot N and one FILE
  SlotOnly,     // --slot N
  File,         // one FILE
};

struct OptionSpec {
  Operands operands = Operands::None;
  bool json = false;       // --json
  bool again = false;      // --again
  bool simulate = false;   // --simulate
  bool noPointer = false;  // --no-pointer
  bool skinDir = false;    // --skin-dir DIR
  bool ids = false;        // --vid XXXX, --pid XXXX
  bool wait = false;       // --wait SECONDS
};

struct CommandOptions {
  std::optional<int> slot;  // 0..4
  std::optional<std::filesystem::path> file;
  bool json = false;
  bool again = false;
  bool simulate = false;
  bool noPointer = false;
  std::optional<std::filesystem::path> skinDir;
  std::optional<std::uint16_t> vid;
  std::optional<std::uint16_t> pid;
  std::optional<int> waitSeconds;  // 0..3600
};

// The options, or the exit status when the command ends here: after printing a usage error
// (kExitUsage), or the help (kExitOk).
struct ParsedOptions {
  CommandOptions options;
  std::optional<int> exit;
};

// `command` names the command in messages ("plan", "profile show").
[[nodiscard]] ParsedOptions ReadCommandOptions(const Context& context, std::string_view command,
                                               Args args, const OptionSpec& spec,
                                               std::string_view help);

}  // namespace qv::ctl

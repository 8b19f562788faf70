/*
 * Reads a command's arguments in one pass and turns them into CommandOptions or an exit status.
 * ScanArgs walks the arguments and sets only the flags the OptionSpec allows. It hands options
 * that take a value to TakeValue, which moves the index past the value. Everything else is
 * collected as an operand, and the scan stops at the first usage error. ReadCommandOptions then
 * checks in a fixed order: a usage error comes before --help, --help comes before the operand
 * check, and the first operand becomes the file only once CheckOperands accepts the slot and file
 * count.
 */
#include "ctl/command_options.h"

#include <charconv>

#include "base/utf8_path.h"
#include "profiles/profile_record.h"

namespace qv::ctl {
namespace {

// True for the three operand kinds that involve --slot, so Takes accepts --slot only for commands
// that need one.
bool TakesSlot(Operands operands) {
  return operands == Operands::SlotOrFile || operands == Operands::SlotAndFile ||
         operands == Operands::SlotOnly;
}

// The operands against what the command needs; the complaint, or empty when they fit.
std::string CheckOperands(Operands operands, bool slot, std::size_t files) {
  switch (operands) {
    case Operands::None:
      return files == 0 ? "" : "takes no arguments";
    case Operands::SlotOrFile:
      // Exactly one of slot and file: slot with no file and one file with no slot pass; slot plus
      // file fails because both sides of != are true, and two or more files fail on files <= 1.
      return slot != (files == 1) && files <= 1 ? "" : "takes either --slot N or one FILE";
    case Operands::SlotAndFile:
      return slot && files == 1 ? "" : "takes --slot N and one FILE";
    case Operands::SlotOnly:
      return slot && files == 0 ? "" : "takes --slot N and nothing else";
    case Operands::File:
      return files == 1 ? "" : "takes one FILE";
  }
  // Reached only for a value outside the named enumerators, which then counts as fitting.
  return "";
}

struct Scan {
  CommandOptions options;
  std::vector<std::string> operands;
  bool help = false;
  std::string error;  // a usage error, empty when none
};

// One option that takes a value; false with `error` set when the value is missing or bad.
bool TakeValue(const std::string& option, Args args, std::size_t& i, const OptionSpec& spec,
               Scan& scan) {
  // The value is the next argument; when the option comes last there is none, and the message says
  // what that option expects.
  if (i + 1 >= args.size()) {
    scan.error = option == "--slot"       ? "--slot needs a number 1..5"
                 : option == "--skin-dir" ? "--skin-dir needs a folder"
                 : option == "--wait"     ? "--wait needs a number of seconds"
                                          : option + " needs 1 to 4 hexadecimal digits";
    return false;
  }
  // Advancing i here makes ScanArgs's own ++i step past the value, so a value such as "-5" is
  // never scanned as an option.
  const std::string& value = args[++i];
  if (option == "--slot") {
    scan.options.slot = ParseSlot(value);
    if (!scan.options.slot) scan.error = "--slot takes a number 1..5, not " + value;
  } else if (option == "--skin-dir") {
    scan.options.skinDir = PathFromUtf8(value);
  } else if (option == "--wait") {
    int seconds = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // from_chars must use the whole text, so "30s" stops at 's' and is refused, as are "-1" and
    // "3601".
    if (ec != std::errc() || end != value.data() + value.size() || seconds < 0 || seconds > 3600) {
      scan.error = "--wait takes 0 to 3600 seconds, not " + value;
    } else {
      scan.options.waitSeconds = seconds;
    }
  } else if (spec.ids) {
    const auto id = ParseUsbId(value);
    if (!id) scan.error = option + " takes 1 to 4 hexadecimal digits, not " + value;
    (option == "--vid" ? scan.options.vid : scan.options.pid) = id;
  }
  // ScanArgs calls this only while no error is set, so true means this value parsed.
  return scan.error.empty();
}

bool Takes(const std::string& a, const OptionSpec& spec) {
  return (a == "--slot" && TakesSlot(spec.operands)) || (a == "--skin-dir" && spec.skinDir) ||
         ((a == "--vid" || a == "--pid") && spec.ids) || (a == "--wait" && spec.wait);
}

Scan ScanArgs(std::string_view command, Args args, const OptionSpec& spec) {
  Scan scan;
  // Stops at the first error, so later arguments, --help included, are never looked at.
  for (std::size_t i = 0; i < args.size() && scan.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      scan.help = true;
    } else if (a == "--json" && spec.json) {
      scan.options.json = true;
    } else if (a == "--again" && spec.again) {
      scan.options.again = true;
    } else if (a == "--simulate" && spec.simulate) {
      scan.options.simulate = true;
    } else if (a == "--no-pointer" && spec.noPointer) {
      scan.options.noPointer = true;
    } else if (Takes(a, spec)) {
      (void)TakeValue(a, args, i, spec, scan);
    } else if (a.size() > 1 && a.front() == '-') {
      scan.error = "unknown option " + a + " (see " + std::string(command) + " --help)";
    } else {
      scan.operands.push_back(a);
    }
  }
  return scan;
}

}  // namespace

// "3" gives slot 2; "0", "+1", "2x" and anything above kProfileCount give nullopt, because
// from_chars takes no plus sign and must use all the text.
std::optional<int> ParseSlot(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kProfileCount) return std::nullopt;
  return value - 1;
}

std::optional<std::uint16_t> ParseUsbId(std::string_view text) {
  // At most four hex digits fit in 16 bits, so the cast below cannot cut the value short: "046d"
  // gives 0x046D, while "12345" and "" are refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // "0x12" is refused here, because base-16 from_chars stops at the 'x'.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

ParsedOptions ReadCommandOptions(const Context& context, std::string_view command, Args args,
                                 const OptionSpec& spec, std::string_view help) {
  Scan scan = ScanArgs(command, args, spec);
  ParsedOptions parsed;
  // A usage error wins over --help, even if --help came before it.
  if (!scan.error.empty()) {
    parsed.exit = Fail(context, scan.error, kExitUsage);
    return parsed;
  }
  if (scan.help) {
    context.out << help;
    parsed.exit = kExitOk;
    return parsed;
  }
  const std::string complaint =
      CheckOperands(spec.operands, scan.options.slot.has_value(), scan.operands.size());
  if (!complaint.empty()) {
    parsed.exit = Fail(context, std::string(command) + " " + complaint, kExitUsage);
    return parsed;
  }
  // Only the first operand is used; CheckOperands has already limited them to at most one.
  if (!scan.operands.empty()) scan.options.file = PathFromUtf8(scan.operands.front());
  parsed.options = std::move(scan.options);
  return parsed;
}

}  // namespace qv::ctl

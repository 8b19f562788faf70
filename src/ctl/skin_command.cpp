// qv217r-ctl skin check: a description file read as the engine reads it.

#include <string>

#include "ctl/command_options.h"
#include "ctl/tool.h"
#include "skin/skin_report.h"

namespace qv::ctl {
namespace {

// Also printed by RunSkin when no subcommand is given.
constexpr std::string_view kSkinHelp =
    "usage: qv217r-ctl skin check [--skin-dir DIR] FILE.ini\n"
    "Reads the description file FILE.ini from the skin folder (the data folder's skins/, or\n"
    "DIR) and prints one line per control in list order: name, rectangle (left top right\n"
    "bottom), text rectangle, SlantX and SlantY, and BackColor as RRGGBB, separated by tabs.\n"
    "Missing or undecodable images, state images of another size than Normal and missing\n"
    "thumbs are reported on standard error. The exit status is 1 when the skin would not be\n"
    "created.\n";

int Check(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(
      context, "skin check", args, {.operands = Operands::File, .skinDir = true}, kSkinHelp);
  if (parsed.exit) return *parsed.exit;
  // --skin-dir takes precedence; otherwise the skins folder under the resolved data folder is
  // used.
  std::optional<std::filesystem::path> folder = parsed.options.skinDir;
  if (!folder) {
    // When the folders cannot be resolved, folder stays empty and the command fails below.
    if (const auto folders = ToolFolders(context)) folder = folders->SkinFolder();
  }
  if (!folder) return Fail(context, "no data folder: pass --skin-dir DIR");

  // The report's text goes to the output stream and its problems to the error stream; `created`
  // alone decides the exit status.
  const SkinReport report = CheckSkin(*folder, parsed.options.file->string());
  context.out << report.out;
  context.err << report.errors;
  return report.created ? kExitOk : kExitFailure;
}

}  // namespace

int RunSkin(const Context& context, Args args) {
  // Without arguments the help is printed with the usage exit status 2; asked for with --help, it
  // exits 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    context.out << kSkinHelp;
    return args.empty() ? kExitUsage : kExitOk;
  }
  // Only "check" is known; its arguments follow without the subcommand word.
  if (args[0] != "check") return Fail(context, "unknown skin subcommand " + args[0], kExitUsage);
  return Check(context, args.subspan(1));
}

}  // namespace qv::ctl

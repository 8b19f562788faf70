// qv217r-ctl skin check: a description file read as the engine reads it.

#include <optional>
#include <string>

#include "ctl_commands.h"
#include "base/folders.h"
#include "skin/skin_report.h"

namespace qv::ctl {
namespace {

// Printed by --help and -h with exit status kExitOk, and with kExitUsage when skin is given no
// arguments at all.
constexpr std::string_view kSkinHelp =
    "usage: qv217r-ctl skin check [--skin-dir DIR] FILE.ini\n"
    "Reads the description file FILE.ini from the skin folder (the data folder's skins/, or\n"
    "DIR) and prints one line per control in list order: name, rectangle (left top right\n"
    "bottom), text rectangle, SlantX and SlantY, and BackColor as RRGGBB, separated by tabs.\n"
    "Missing or undecodable images, state images of another size than Normal and missing\n"
    "thumbs are reported on standard error. The exit status is 1 when the skin would not be\n"
    "created.\n";

// Finds the skin folder the same way the application finds its folders, from the executable's
// folder and the --config-dir option; it is empty when those folders cannot be resolved.
std::optional<std::filesystem::path> DefaultSkinFolder(const Context& context) {
  const auto folders =
      ResolveFolders(FolderInputsFromEnvironment(context.executableDir, context.configDirOption));
  if (!folders) return std::nullopt;
  return folders->SkinFolder();
}

}  // namespace

int RunSkin(const Context& context, Args args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    context.out << kSkinHelp;
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (args[0] != "check") return Fail(context, "unknown skin subcommand " + args[0], kExitUsage);
  std::optional<std::filesystem::path> folder;
  std::string file;
  // Arguments after "check" are read in order, so --help ends the command only if no earlier
  // argument has already failed. A repeated --skin-dir keeps the last folder, and a lone "-"
  // counts as an unknown option.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      context.out << kSkinHelp;
      return kExitOk;
    }
    if (a == "--skin-dir") {
      if (++i >= args.size()) return Fail(context, "--skin-dir needs a folder", kExitUsage);
      folder = args[i];
    } else if (!a.empty() && a[0] == '-') {
      return Fail(context, "unknown option " + a, kExitUsage);
    } else if (file.empty()) {
      file = a;
    } else {
      return Fail(context, "skin check takes one FILE.ini", kExitUsage);
    }
  }
  if (file.empty()) return Fail(context, "skin check needs a FILE.ini", kExitUsage);
  // The data folder is looked up only when --skin-dir was not given, so an explicit folder works
  // even without one.
  if (!folder) folder = DefaultSkinFolder(context);
  if (!folder) return Fail(context, "no data folder: pass --skin-dir DIR");

  const SkinReport report = CheckSkin(*folder, file);
  context.out << report.out;
  context.err << report.errors;
  // Both the report's lines and its errors are written before the status is chosen, so a failed
  // check still shows what was found.
  return report.created ? kExitOk : kExitFailure;
}

}  // namespace qv::ctl

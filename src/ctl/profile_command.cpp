// qv217r-ctl profile: show, export, import and reset the five profiles.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "base/utf8_path.h"
#include "ctl/command_options.h"
#include "ctl/tool.h"
#include "keys/key_codes.h"
#include "keys/key_identify.h"
#include "profiles/profile_text.h"
#include "shell/language_tables.h"
#include "shell/startup.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kProfileHelp =
    "usage: qv217r-ctl [--config-dir DIR] profile SUBCOMMAND ...\n"
    "\n"
    "  show (--slot N | FILE) [--json]  every field of a profile (slot 1..5 or a .pro file)\n"
    "  export --slot N FILE             write slot N to FILE\n"
    "  import FILE --slot N             check FILE and make it slot N's profile file\n"
    "  reset --slot N                   give slot N its default profile\n"
    "\n"
    "Run 'qv217r-ctl profile SUBCOMMAND --help' for one subcommand.\n";

constexpr std::string_view kShowHelp =
    "usage: qv217r-ctl profile show (--slot N | FILE) [--json]\n"
    "Shows every field of the profile in slot N (1..5) or of a profile file: name, game path,\n"
    "each button's function, the DPI levels with their colours, polling rate, lighting,\n"
    "pointer settings and the checksum. A file whose checksum does not verify is shown and\n"
    "the exit status is 1.\n";
constexpr std::string_view kExportHelp =
    "usage: qv217r-ctl profile export --slot N FILE\n"
    "Writes the profile of slot N (1..5) to FILE.\n";
constexpr std::string_view kImportHelp =
    "usage: qv217r-ctl profile import FILE --slot N\n"
    "Checks FILE (1811 bytes, checksum) and writes it as the profile file of slot N (1..5).\n"
    "An invalid file changes nothing. While qv217r-config runs, it imports the file: its\n"
    "window shows the profile at once, and the mouse gets it on APPLY.\n";
constexpr std::string_view kResetHelp =
    "usage: qv217r-ctl profile reset --slot N\n"
    "Gives slot N (1..5) its default profile and writes its profile file. While\n"
    "qv217r-config runs, it resets the slot.\n";

// The statics are built on the first call and kept for the rest of the process, so the layout is
// looked up once and a later call with another context gets the same names.
ProfileTextNames Names(const Context& context) {
  // The user's layout names the keys where one is known (an X display, or XKB_DEFAULT_LAYOUT);
  // the key tables' own names otherwise, so output does not depend on a guessed layout.
  static const std::unique_ptr<KeyNames> layout =
      context.platform.layoutKeyNames ? context.platform.layoutKeyNames() : nullptr;
  static const NoKeyNames layoutless;
  // names refers to one of the two statics, and both live as long as the process, so the lambda
  // below can use it without capturing anything.
  static const KeyNames& names = layout ? *layout : static_cast<const KeyNames&>(layoutless);
  return {
      .label = [](std::uint8_t textId) { return UiText(textId); },
      .keyName =
          [](std::uint8_t keyIndex) {
            // The key index becomes a USB usage first, and the name comes from whichever table was
            // chosen.
            return KeyNameFromUsage(names, UsageFromKeyIndex(keyIndex));
          },
  };
}

void Print(const Context& context, const ProfileRecord& record, bool json) {
  context.out << (json ? ProfileAsJson(record, Names(context))
                       : ProfileAsText(record, Names(context)));
}

// A valid record is printed with success. A bad checksum still prints the raw image when
// InspectProfileFile yields one. Every other failure prints only the message.
int ShowFile(const Context& context, const std::filesystem::path& file, bool json) {
  const ProfileFileRead read = ReadProfileFile(file);
  if (read.record) {
    Print(context, *read.record, json);
    return kExitOk;
  }
  if (read.status == ProfileFileStatus::BadChecksum) {
    // Shown so that the damage can be seen; the exit status says it is not a usable profile.
    if (const auto image = InspectProfileFile(file)) Print(context, *image, json);
  }
  return Fail(context, Utf8FromPath(file) + ": " + ProfileFileStatusText(read.status));
}

int Show(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(
      context, "profile show", args, {.operands = Operands::SlotOrFile, .json = true}, kShowHelp);
  if (parsed.exit) return *parsed.exit;
  const CommandOptions& o = parsed.options;
  // Opened before the FILE case as well, so a session that cannot be opened ends show even when
  // only a file is read.
  auto session = OpenSession(context, o.slot);
  if (!session) return kExitFailure;
  if (!o.slot) return ShowFile(context, *o.file, o.json);
  const int slot = *o.slot;
  // The heading line is left out under --json, so the output is only what ProfileAsJson gives.
  if (!o.json) {
    context.out << "slot " << slot + 1 << ": "
                << Utf8FromPath(session->profiles.ProfileFilePath(slot))
                << (slot == session->settings.activeProfile ? " (active)" : "") << "\n";
  }
  // slot is 0-based because ParseSlot turned the user's N into N-1, which is why messages print
  // slot + 1.
  Print(context, session->profiles.Table()[static_cast<std::size_t>(slot)], o.json);
  return kExitOk;
}

int Export(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(context, "profile export", args,
                                                  {.operands = Operands::SlotAndFile}, kExportHelp);
  if (parsed.exit) return *parsed.exit;
  const CommandOptions& o = parsed.options;
  auto session = OpenSession(context, o.slot);
  if (!session) return kExitFailure;
  // SlotAndFile parsing guarantees both slot and file; Export takes no slot, so slot N is made the
  // current profile first.
  session->profiles.SetCurrentProfile(*o.slot);
  if (const FileWriteResult written = session->profiles.Export(*o.file); !written) {
    return Fail(context, CannotWrite(written.Failure()));
  }
  context.out << "exported slot " << *o.slot + 1 << " to " << o.file->string() << "\n";
  return kExitOk;
}

int Import(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(context, "profile import", args,
                                                  {.operands = Operands::SlotAndFile}, kImportHelp);
  if (parsed.exit) return *parsed.exit;
  const CommandOptions& o = parsed.options;
  // The running copy keeps the profiles in its table and writes them back on APPLY: it
  // imports the file itself, or its next write would undo this one. It reads the file from
  // its own working folder, so the path goes absolute.
  std::error_code error;
  // With the error_code form, a failure leaves error set instead of throwing, and the relative
  // path is sent as given.
  const std::filesystem::path absolute = std::filesystem::absolute(*o.file, error);
  // When the running application takes the request, its answer is the exit status; otherwise the
  // import is done here.
  if (const auto handed =
          RunInRunningApp(context, {.number = kInstanceRequestImport,
                                    .tags = kInstanceTags,
                                    .argument = *o.slot,
                                    .path = Utf8FromPath(error ? *o.file : absolute)})) {
    return *handed;
  }
  auto session = OpenSession(context);
  if (!session) return kExitFailure;
  ProfileStore& profiles = session->profiles;
  // Import fills the current slot, so slot N is made current first; on an invalid file the message
  // reports the slot as unchanged.
  profiles.SetCurrentProfile(*o.slot);
  const ProfileFileStatus status = profiles.Import(*o.file);
  if (status != ProfileFileStatus::Valid) {
    return Fail(context, o.file->string() + ": " + ProfileFileStatusText(status) + "; slot " +
                             std::to_string(*o.slot + 1) + " is unchanged");
  }
  // Only slot N's file is written; the other slots' files are left as they were.
  if (const FileWriteResult saved = profiles.Save(*o.slot); !saved) {
    return Fail(context, CannotWrite(saved.Failure()));
  }
  context.out << "imported " << o.file->string() << " into slot " << *o.slot + 1 << "\n";
  return kExitOk;
}

int Reset(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(context, "profile reset", args,
                                                  {.operands = Operands::SlotOnly}, kResetHelp);
  if (parsed.exit) return *parsed.exit;
  // SlotOnly parsing succeeds only with --slot given, so the dereference has a value.
  const int slot = *parsed.options.slot;
  if (const auto handed = RunInRunningApp(
          context, {.number = kInstanceRequestReset, .tags = kInstanceTags, .argument = slot})) {
    return *handed;
  }
  auto session = OpenSession(context);
  if (!session) return kExitFailure;
  ProfileStore& profiles = session->profiles;
  // Reset changes the table in memory; the Save that follows writes slot N's file.
  profiles.Reset(slot);
  if (const FileWriteResult saved = profiles.Save(slot); !saved) {
    return Fail(context, CannotWrite(saved.Failure()));
  }
  context.out << "slot " << slot + 1 << " holds the default profile\n";
  return kExitOk;
}

struct Subcommand {
  std::string_view name;
  Handler run;
};

// Matched by exact name against the first argument, and the handler gets the arguments after it.
constexpr Subcommand kSubcommands[] = {
    {"show", Show},
    {"export", Export},
    {"import", Import},
    {"reset", Reset},
};

}  // namespace

int RunProfile(const Context& context, Args args) {
  // With no subcommand, the help goes to the error stream with the usage status; --help sends it
  // to the output with success.
  if (args.empty()) {
    context.err << kProfileHelp;
    return kExitUsage;
  }
  if (args.front() == "--help" || args.front() == "-h") {
    context.out << kProfileHelp;
    return kExitOk;
  }
  for (const Subcommand& s : kSubcommands) {
    if (args.front() == s.name) return s.run(context, args.subspan(1));
  }
  // Anything else, options included, is an unknown subcommand.
  return Fail(context, "unknown profile subcommand " + args.front() + " (see profile --help)",
              kExitUsage);
}

}  // namespace qv::ctl

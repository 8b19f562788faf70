// qv217r-ctl profile: show, export, import and reset the five profiles.

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ctl_commands.h"
#include "keys/key_codes.h"
#include "keys/key_identify.h"
#include "platform/linux/xkb_key_names.h"
#include "profiles/profile_text.h"
#include "shell/language_tables.h"

namespace qv::ctl {
namespace {

// Printed on standard error with exit status 2 when no subcommand is given, and on standard output
// with status 0 for --help.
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
    "An invalid file changes nothing.\n";
constexpr std::string_view kResetHelp =
    "usage: qv217r-ctl profile reset --slot N\n"
    "Gives slot N (1..5) its default profile and writes its profile file.\n";

// Unlike the device commands, every subcommand accepts --slot; only show accepts --json.
struct Options {
  std::optional<int> slot;  // 0..4
  bool json = false;
  bool help = false;
  std::vector<std::string> positional;
};

// Parses the whole text as a decimal int: "3" gives 2 and "03" also gives 2, while "3x", " 3",
// "+3" and "6" are refused; "-1" parses but fails the range check.
std::optional<int> ParseSlot(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kProfileCount) return std::nullopt;
  return value - 1;
}

// Nullopt after printing the usage error.
std::optional<Options> ParseOptions(const Context& context, Args args, bool allowJson) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--json" && allowJson) {
      o.json = true;
    } else if (a == "--slot") {
      // A --slot at the very end gets its own message, since there is no value to quote.
      if (i + 1 >= args.size()) {
        (void)Fail(context, "--slot needs a number 1..5", kExitUsage);
        return std::nullopt;
      }
      o.slot = ParseSlot(args[++i]);
      if (!o.slot) {
        (void)Fail(context, "--slot takes a number 1..5, not " + args[i], kExitUsage);
        return std::nullopt;
      }
    } else if (a.size() > 1 && a.front() == '-') {
      (void)Fail(context, "unknown option " + a, kExitUsage);
      return std::nullopt;
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

// Built once per process, on the first call; the label lambda and the key-name lambda both read
// these statics, so nothing is captured.
ProfileTextNames Names() {
  // The user's layout names the keys where one is known (an X display, or XKB_DEFAULT_LAYOUT);
  // the key tables' own names otherwise, so output does not depend on a guessed layout.
  static const std::unique_ptr<KeyNames> layout = CreateLayoutKeyNames();
  static const NoKeyNames layoutless;
  // When no layout can be created, the reference binds to layoutless, so keyName always has a
  // table to ask.
  static const KeyNames& names = layout ? *layout : static_cast<const KeyNames&>(layoutless);
  return {
      .label = [](std::uint8_t textId) { return UiText(textId); },
      .keyName =
          [](std::uint8_t keyIndex) {
            return KeyNameFromUsage(names, UsageFromKeyIndex(keyIndex));
          },
  };
}

void Print(const Context& context, const ProfileRecord& record, bool json) {
  context.out << (json ? ProfileAsJson(record, Names()) : ProfileAsText(record, Names()));
}

// A valid file prints with status 0; a bad checksum prints what can be read and still fails with
// status 1; any other fault prints only the message.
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
  return Fail(context, file.string() + ": " + ProfileFileStatusText(read.status));
}

int Show(const Context& context, Args args) {
  const auto o = ParseOptions(context, args, true);
  if (!o) return kExitUsage;
  if (o->help) {
    context.out << kShowHelp;
    return kExitOk;
  }
  if (o->slot.has_value() == (o->positional.size() == 1) || o->positional.size() > 1) {
    return Fail(context, "profile show takes either --slot N or one FILE", kExitUsage);
  }
  // Opened even for a FILE, since the session start also picks the language of the labels that
  // UiText returns.
  auto session = OpenSession(context);
  if (!session) return kExitFailure;
  if (!o->slot) return ShowFile(context, o->positional.front(), o->json);
  const int slot = *o->slot;
  // The header line is left out with --json, so that the output is JSON alone.
  if (!o->json) {
    context.out << "slot " << slot + 1 << ": " << session->profiles.ProfileFilePath(slot).string()
                << (slot == session->settings.activeProfile ? " (active)" : "") << "\n";
  }
  Print(context, session->profiles.Table()[static_cast<std::size_t>(slot)], o->json);
  return kExitOk;
}

int Export(const Context& context, Args args) {
  const auto o = ParseOptions(context, args, false);
  if (!o) return kExitUsage;
  if (o->help) {
    context.out << kExportHelp;
    return kExitOk;
  }
  if (!o->slot || o->positional.size() != 1) {
    return Fail(context, "usage: profile export --slot N FILE", kExitUsage);
  }
  auto session = OpenSession(context);
  if (!session) return kExitFailure;
  const std::filesystem::path file = o->positional.front();
  // Export writes the current profile, so the slot is made current first.
  session->profiles.SetCurrentProfile(*o->slot);
  if (!session->profiles.Export(file)) return Fail(context, "cannot write " + file.string());
  context.out << "exported slot " << *o->slot + 1 << " to " << file.string() << "\n";
  return kExitOk;
}

int Import(const Context& context, Args args) {
  const auto o = ParseOptions(context, args, false);
  if (!o) return kExitUsage;
  if (o->help) {
    context.out << kImportHelp;
    return kExitOk;
  }
  if (!o->slot || o->positional.size() != 1) {
    return Fail(context, "usage: profile import FILE --slot N", kExitUsage);
  }
  auto session = OpenSession(context);
  if (!session) return kExitFailure;
  const std::filesystem::path file = o->positional.front();
  ProfileStore& profiles = session->profiles;
  // The import goes into the current slot; an invalid file leaves that slot's record unchanged and
  // nothing is saved.
  profiles.SetCurrentProfile(*o->slot);
  const ProfileFileStatus status = profiles.Import(file);
  if (status != ProfileFileStatus::Valid) {
    return Fail(context, file.string() + ": " + ProfileFileStatusText(status) + "; slot " +
                             std::to_string(*o->slot + 1) + " is unchanged");
  }
  // Only this slot's profile file is written, not the other four.
  if (!profiles.Save(*o->slot)) {
    return Fail(context, "cannot write " + profiles.ProfileFilePath(*o->slot).string());
  }
  context.out << "imported " << file.string() << " into slot " << *o->slot + 1 << "\n";
  return kExitOk;
}

int Reset(const Context& context, Args args) {
  const auto o = ParseOptions(context, args, false);
  if (!o) return kExitUsage;
  if (o->help) {
    context.out << kResetHelp;
    return kExitOk;
  }
  if (!o->slot || !o->positional.empty()) {
    return Fail(context, "usage: profile reset --slot N", kExitUsage);
  }
  auto session = OpenSession(context);
  if (!session) return kExitFailure;
  ProfileStore& profiles = session->profiles;
  // Reset replaces the record in memory only; Save writes it to the slot's profile file.
  profiles.Reset(*o->slot);
  if (!profiles.Save(*o->slot)) {
    return Fail(context, "cannot write " + profiles.ProfileFilePath(*o->slot).string());
  }
  context.out << "slot " << *o->slot + 1 << " holds the default profile\n";
  return kExitOk;
}

struct Subcommand {
  std::string_view name;
  Handler run;
};

constexpr Subcommand kSubcommands[] = {
    {"show", Show},
    {"export", Export},
    {"import", Import},
    {"reset", Reset},
};

}  // namespace

// The first word picks the subcommand and only the words after it are passed on, so each
// subcommand parses just its own options.
int RunProfile(const Context& context, Args args) {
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
  return Fail(context, "unknown profile subcommand " + args.front() + " (see profile --help)",
              kExitUsage);
}

}  // namespace qv::ctl

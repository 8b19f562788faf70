// The global options, the command table's dispatch and the start the commands share.

#include "ctl/tool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/utf8_path.h"
#include "shell/language_tables.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kUsage =
    "usage: qv217r-ctl [--config-dir DIR] COMMAND [ARGS...]\n"
    "       qv217r-ctl COMMAND --help\n"
    "\n"
    "Options:\n"
    "  --config-dir DIR  use DIR as the settings folder (else $QV217R_CONFIG_DIR,\n"
    "                    else $XDG_CONFIG_HOME/qv217r-config, else ~/.config/qv217r-config)\n"
    "  --simulate        the device commands use the simulated receiver\n"
    "  --help            show this help\n"
    "\n"
    "Commands:\n";

void PrintUsage(std::ostream& out) {
  out << kUsage;
  for (const Command& c : kCommands) {
    out << "  " << c.name << std::string(c.name.size() < 12 ? 12 - c.name.size() : 1, ' ')
        << c.summary << "\n";
  }
}

const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Names each profile file that could not be read and was left as it is; false when one of
// them is the needed slot's.
bool ReportUnreadableSlots(const Context& context, const ProfileStore& profiles,
                           std::optional<int> neededSlot) {
  for (int slot = 0; slot < kProfileCount; ++slot) {
    if (profiles.LoadedStatus(slot) != ProfileFileStatus::Unreadable) continue;
    const std::string file = Utf8FromPath(profiles.ProfileFilePath(slot));
    if (slot == neededSlot) {
      (void)Fail(context, file + ": the file cannot be read, so slot " + std::to_string(slot + 1) +
                              " cannot be used");
      return false;
    }
    (void)Fail(context, "warning: " + file + ": the file cannot be read; it is left as it is");
  }
  return true;
}

}  // namespace

int Fail(const Context& context, std::string_view message, int exitCode) {
  context.err << "qv217r-ctl: " << message << "\n";
  return exitCode;
}

std::optional<InstanceReply> HandToRunningApp(const Context& context,
                                              const InstanceMessage& request) {
  if (!context.platform.handToRunningApp) return std::nullopt;
  std::optional<InstanceReply> reply = context.platform.handToRunningApp(request);
  if (!reply || reply->status != kInstanceReplyBusy) return reply;
  // Right after its start the application writes the receiver's arrival profile, and a script
  // run then means its request to win: it is asked again once the application is free.
  const std::unique_ptr<EventLoop> loop = context.platform.makeLoop();
  if (loop) {
    const std::int64_t until = loop->NowMs() + kBusyWaitMs;
    while (reply && reply->status == kInstanceReplyBusy && loop->NowMs() < until) {
      loop->Sleep(kBusyRetryMs);
      reply = context.platform.handToRunningApp(request);
    }
  }
  if (reply && reply->status == kInstanceReplyBusy) reply->status = kExitFailure;
  return reply;
}

std::optional<int> RunInRunningApp(const Context& context, const InstanceMessage& request) {
  const auto reply = HandToRunningApp(context, request);
  if (!reply) return std::nullopt;
  if (reply->status != kExitOk) return Fail(context, reply->text, reply->status);
  context.out << reply->text << "\n";
  return kExitOk;
}

std::string CannotWrite(const FileFailure& failure) {
  return "cannot write " + Utf8FromPath(failure.file) + ": " + failure.reason;
}

std::optional<Folders> ToolFolders(const Context& context) {
  if (context.platform.folderInputs) {
    return ResolveFolders(context.platform.folderInputs(context.configDirOption));
  }
  return ResolveFolders(
      FolderInputsFromEnvironment(context.platform.executableFolder, context.configDirOption));
}

std::optional<Settings> LoadToolSettings(const Context& context) {
  const auto folders = ToolFolders(context);
  if (!folders) {
    (void)Fail(context, "no settings folder: set HOME or XDG_CONFIG_HOME, or pass --config-dir");
    return std::nullopt;
  }
  // As the application: without a folder to keep them in, the settings would be defaults that
  // no write can keep, and every command would report success for nothing.
  if (!EnsureFolder(folders->settings)) {
    (void)Fail(context,
               "cannot use " + Utf8FromPath(folders->settings) + " as the settings folder");
    return std::nullopt;
  }
  Settings settings;
  settings.folders = *folders;
  if (const SettingsResult r = LoadSettings(settings); !r.Ok()) {
    (void)Fail(context, r.Error().Message());
    return std::nullopt;
  }
  return settings;
}

std::unique_ptr<Session> OpenSession(const Context& context, std::optional<int> neededSlot) {
  auto settings = LoadToolSettings(context);
  if (!settings) return nullptr;
  auto session = std::make_unique<Session>();
  session->settings = std::move(*settings);
  if (const SettingsResult r = session->profiles.Load(kAllSlots); !r.Ok()) {
    (void)Fail(context, r.Error().Message());
    return nullptr;
  }
  // The command goes on with the defaults in memory; the file is tried again next time.
  if (const FileWriteResult& repaired = session->profiles.RepairResult(); !repaired) {
    (void)Fail(context, "warning: " + CannotWrite(repaired.Failure()));
  }
  if (!ReportUnreadableSlots(context, session->profiles, neededSlot)) return nullptr;
  Language().SetTables(LanguageTables::Load(session->settings.folders.LangFolder()));
  Language().Start(SystemLanguageIdFromEnvironment(), session->settings.languageIndex);
  return session;
}

int RunTool(const ToolPlatform& platform, std::span<const std::string> args, std::ostream& out,
            std::ostream& err) {
  Context context{platform, {}, out, err};
  bool simulate = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      PrintUsage(context.out);
      return kExitOk;
    }
    if (a == "--config-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return Fail(context, "--config-dir needs a folder", kExitUsage);
      }
      context.configDirOption = args[++i];
    } else if (a == "--simulate") {
      simulate = true;
    } else if (a.rfind("--config-dir=", 0) == 0 && a.size() > 13) {
      context.configDirOption = a.substr(13);
    } else if (a.rfind("-", 0) == 0) {
      return Fail(context, "unknown option " + a + " (see --help)", kExitUsage);
    } else {
      break;
    }
  }
  if (i >= args.size()) {
    PrintUsage(context.err);
    return kExitUsage;
  }
  const Command* command = FindCommand(args[i]);
  if (command == nullptr) {
    return Fail(context, "unknown command " + args[i] + " (see --help)", kExitUsage);
  }
  if (!simulate) return command->run(context, args.subspan(i + 1));
  // Given before the command, it is the command's own option: a command without it says so.
  std::vector<std::string> commandArgs(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                       args.end());
  commandArgs.emplace_back("--simulate");
  return command->run(context, commandArgs);
}

}  // namespace qv::ctl

#pragma once
// qv217r-ctl, the command-line tool: what every command gets (the platform, the global
// options, the output streams), the start each command shares, and the table of commands.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "base/folders.h"
#include "base/settings.h"
#include "hid/receiver_match.h"
#include "platform/event_loop.h"
#include "platform/hid_controller.h"
#include "platform/instance_channel.h"
#include "platform/key_names.h"
#include "platform/pointer_settings_backend.h"
#include "platform/process_signals.h"
#include "profiles/pointer_settings.h"
#include "profiles/profile_files.h"

namespace qv::ctl {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using Notice = std::function<void(const std::string&)>;

// What the tool needs of the operating system; the program's wiring fills it in.
struct ToolPlatform {
  std::filesystem::path executableFolder;
  // What names the folders, given --config-dir; when unset, the executable's folder and the
  // environment as a Linux install reads them.
  std::function<FolderInputs(const std::string& configDirOption)> folderInputs;
  // The real-time event loop; nullptr when it cannot be set up.
  std::function<std::unique_ptr<EventLoop>()> makeLoop;
  // The HID controller over the machine's devices; nullptr when they cannot be watched.
  std::function<std::unique_ptr<HidController>(EventLoop&, ReceiverIds, Notice)> makeHid;
  // The rule text that gives the logged-in user the receiver.
  std::function<std::string(ReceiverIds)> accessRule;
  // The desktop's pointer settings, the backend chosen from the environment (the no-op one
  // when none fits).
  std::function<std::unique_ptr<PointerSettingsBackend>()> pointerSettings;
  // The keyboard layout's key names; nullptr (or no function) where no layout can be read.
  std::function<std::unique_ptr<KeyNames>()> layoutKeyNames;
  ProcessSignals& signals;
  // Hands a request to the application running for this user and display and returns its
  // answer; none when no copy runs for them (or no function).
  std::function<std::optional<InstanceReply>(const InstanceMessage&)> handToRunningApp;
};

// What every handler gets besides its arguments.
struct Context {
  const ToolPlatform& platform;
  std::string configDirOption;  // --config-dir, empty when not given
  std::ostream& out;
  std::ostream& err;
};

// The arguments after the command word.
using Args = std::span<const std::string>;
using Handler = int (*)(const Context& context, Args args);

// The settings and the five profiles, loaded as the application loads them at start: a fresh
// settings folder gets config.ini and the default profile files. Also chooses the language of
// the labels.
struct Session {
  Settings settings;
  ProfileStore profiles{settings};
  [[nodiscard]] ReceiverIds Ids() const { return {settings.receiverVid, settings.receiverPid}; }
};
// Prints the one-line reason on context.err and returns null when the start fails. A profile
// file that cannot be read is never replaced by defaults: it is named on context.err, and the
// start fails when it is `neededSlot`'s, whose profile the command would read.
[[nodiscard]] std::unique_ptr<Session> OpenSession(const Context& context,
                                                   std::optional<int> neededSlot = std::nullopt);
// The settings alone, for commands that need no profiles; nullopt after printing why not.
[[nodiscard]] std::optional<Settings> LoadToolSettings(const Context& context);
// The folders as the settings and data folder options and variables name them.
[[nodiscard]] std::optional<Folders> ToolFolders(const Context& context);

// "desktop pointer settings (gsettings): acceleration unchanged, speed set, ..."
[[nodiscard]] std::string PointerOutcomeText(std::string_view backend,
                                             const PointerApplyOutcome& outcome);

// Prints "qv217r-ctl: <message>" on context.err and returns the exit code.
int Fail(const Context& context, std::string_view message, int exitCode = kExitFailure);

// How long a busy application is asked again: longer than any download takes, even one whose
// first command waits out the mouse's silence.
inline constexpr int kBusyWaitMs = 30000;
inline constexpr int kBusyRetryMs = 200;

// Hands `request` to the application running for this user and display; none when no copy
// runs, and the command then works on the files itself. While the application answers busy
// (writing a profile, or one of its windows waits for the user) the request is asked again
// for up to kBusyWaitMs; a busy answer at the end is a failure whose text says why.
[[nodiscard]] std::optional<InstanceReply> HandToRunningApp(const Context& context,
                                                            const InstanceMessage& request);
// Hands the request over and reports the answer as the command's own: the text on out and
// status 0, or on err with the answer's status. None when no copy runs.
[[nodiscard]] std::optional<int> RunInRunningApp(const Context& context,
                                                 const InstanceMessage& request);

// "cannot write <file>: <reason>"
[[nodiscard]] std::string CannotWrite(const FileFailure& failure);

// Reads the global options, finds the command and runs it; returns the exit status.
[[nodiscard]] int RunTool(const ToolPlatform& platform, std::span<const std::string> args,
                          std::ostream& out, std::ostream& err);

// --- the commands, one file per area
int RunProfile(const Context& context, Args args);   // profile_command.cpp
int RunPlan(const Context& context, Args args);      // device_commands.cpp
int RunApply(const Context& context, Args args);     // device_commands.cpp
int RunList(const Context& context, Args args);      // receiver_commands.cpp
int RunWatch(const Context& context, Args args);     // receiver_commands.cpp
int RunStatus(const Context& context, Args args);    // receiver_commands.cpp
int RunUdevRule(const Context& context, Args args);  // udev_command.cpp
int RunPointer(const Context& context, Args args);   // pointer_command.cpp
int RunSkin(const Context& context, Args args);      // skin_command.cpp
int RunFollow(const Context& context, Args args);    // follow_command.cpp

struct Command {
  std::string_view name;
  std::string_view summary;
  Handler run;
};

inline constexpr Command kCommands[] = {
    {"profile", "show, export, import or reset a profile", RunProfile},
    // --- device commands
    {"plan", "print the reports that writing a profile sends", RunPlan},
    {"apply", "make a profile active and write it to the mouse", RunApply},
    {"list", "list the receiver's HID interfaces", RunList},
    {"watch", "print the mouse's reports as they arrive", RunWatch},
    {"status", "show the receiver, the profiles it holds and the battery level", RunStatus},
    {"udev-rule", "print the udev rule that gives the user the receiver", RunUdevRule},
    {"pointer", "show the desktop's pointer settings", RunPointer},
    {"follow", "switch following the game on or off, or show what it sees", RunFollow},
    // --- skin commands
    {"skin", "check a skin description file", RunSkin},
};

}  // namespace qv::ctl

#pragma once
// The commands of qv217r-ctl. Each command is one handler in a file of its own; the table at
// the end names them. To add a command: declare its handler below and add one row to the
// table.

#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "platform/pointer_settings_backend.h"
#include "profiles/pointer_settings.h"
#include "profiles/profile_files.h"

namespace qv::ctl {

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// What every handler gets besides its arguments.
struct Context {
  std::filesystem::path executableDir;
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
};
// Prints the one-line reason on context.err and returns null when the start fails.
[[nodiscard]] std::unique_ptr<Session> OpenSession(const Context& context);

// Prints "qv217r-ctl: <message>" on context.err and returns the exit code.
int Fail(const Context& context, std::string_view message, int exitCode = kExitFailure);

// --- profile commands (ctl_profile.cpp)
int RunProfile(const Context& context, Args args);

// --- device commands (ctl_device.cpp): plan, apply, list, watch, udev-rule
int RunPlan(const Context& context, Args args);
int RunApply(const Context& context, Args args);
int RunList(const Context& context, Args args);
int RunWatch(const Context& context, Args args);
int RunUdevRule(const Context& context, Args args);  // ctl_udev.cpp

// --- desktop pointer settings (ctl_pointer.cpp): pointer show, and the backend apply uses
int RunPointer(const Context& context, Args args);
// The backend for this session, chosen from the environment; the no-op one when none fits.
[[nodiscard]] std::unique_ptr<PointerSettingsBackend> OpenPointerSettings();
// "desktop pointer settings (gsettings): acceleration unchanged, speed set, ..."
[[nodiscard]] std::string PointerOutcomeText(std::string_view backend,
                                             const PointerApplyOutcome& outcome);

// --- skin commands (ctl_skin.cpp): skin check
int RunSkin(const Context& context, Args args);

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
    {"udev-rule", "print the udev rule that gives the user the receiver", RunUdevRule},
    {"pointer", "show the desktop's pointer settings", RunPointer},
    // --- skin commands
    {"skin", "check a skin description file", RunSkin},
};

}  // namespace qv::ctl

#pragma once
// What a Windows process knows about itself: the folder of its executable, where the folders
// of the system are, and Ctrl+C at its console.

#include <filesystem>
#include <memory>
#include <string>

#include "base/folders.h"
#include "platform/process_signals.h"

namespace qv::win32 {

// The folder of the running executable (GetModuleFileNameW, any length).
[[nodiscard]] std::filesystem::path ExecutableFolder();

// The inputs of the folder rules as Windows gives them: the program folder layout, %APPDATA%,
// QV217R_DATA_DIR and QV217R_CONFIG_DIR, read as UTF-16 so that any user name works.
[[nodiscard]] FolderInputs FolderInputsFromWindows(const std::string& configDirOption);

// Interrupt is Ctrl+C, Ctrl+Break or the console being closed; Windows has no user signal, so
// watching User gives nullptr. Windows runs console handlers on a thread of their own: the
// handler is posted to the loop.
class Win32ProcessSignals final : public ProcessSignals {
 public:
  [[nodiscard]] std::unique_ptr<SignalWatch> Watch(ProcessSignal signal, EventLoop& loop,
                                                   std::function<void()> handler) override;
};

}  // namespace qv::win32

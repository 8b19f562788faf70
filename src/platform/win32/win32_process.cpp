/*
 * Finds the executable's folder, gathers the environment values that the folder rules take, and
 * turns console Ctrl+C, Ctrl+Break and close events into a handler posted to an event loop. The
 * console handler and the watch share one static InterruptTarget guarded by a mutex. The watch
 * fills the target and registers OnConsoleControl; its destructor unregisters the handler and
 * clears the target. A console event that arrives after the target is cleared finds no loop and is
 * passed on.
 */
#include "platform/win32/win32_process.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/wide_text.h"

namespace qv::win32 {

std::filesystem::path ExecutableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  // A path that fills the buffer exactly may have been cut short, so the buffer doubles and the
  // call is retried. For example, a 300-character path returns 260 into MAX_PATH characters, then
  // fits in 520.
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A return of 0 is a failure, and the result is an empty path.
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

FolderInputs FolderInputsFromWindows(const std::string& configDirOption) {
  FolderInputs in;
  in.layout = FolderLayout::ProgramFolder;
  in.executableDir = ExecutableFolder();
  in.configDirOption = configDirOption;
  in.dataDirVariable = EnvironmentVariable(L"QV217R_DATA_DIR");
  in.configDirVariable = EnvironmentVariable(L"QV217R_CONFIG_DIR");
  in.appData = EnvironmentVariable(L"APPDATA");
  return in;
}

namespace {

// The one interrupt watch: console handlers are process-wide.
struct InterruptTarget {
  std::mutex mutex;
  EventLoop* loop = nullptr;
  std::function<void()> handler;
};

InterruptTarget& Target() {
  static InterruptTarget target;
  return target;
}

BOOL WINAPI OnConsoleControl(DWORD type) {
  // Any other console event is left to the next handler.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  InterruptTarget& target = Target();
  std::lock_guard lock(target.mutex);
  // Returning FALSE when no watch is active lets the next handler run, which by default ends the
  // process.
  if (target.loop == nullptr) return FALSE;
  // The handler is posted rather than called, because console handlers run on a thread that
  // Windows creates for them.
  target.loop->Post(target.handler);
  return TRUE;
}

class InterruptWatch final : public SignalWatch {
 public:
  InterruptWatch(EventLoop& loop, std::function<void()> handler) {
    {
      InterruptTarget& target = Target();
      std::lock_guard lock(target.mutex);
      target.loop = &loop;
      target.handler = std::move(handler);
    }
    // The handler is registered only after the target is filled, so even the first event finds a
    // loop.
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  }
  ~InterruptWatch() override {
    // A second live watch overwrites the first one's loop and handler, and whichever watch is
    // destroyed first clears both.
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    InterruptTarget& target = Target();
    std::lock_guard lock(target.mutex);
    target.loop = nullptr;
    target.handler = nullptr;
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
};

}  // namespace

std::unique_ptr<SignalWatch> Win32ProcessSignals::Watch(ProcessSignal signal, EventLoop& loop,
                                                        std::function<void()> handler) {
  // Only Interrupt can be watched; every other signal gives nullptr.
  if (signal != ProcessSignal::Interrupt) return nullptr;
  return std::make_unique<InterruptWatch>(loop, std::move(handler));
}

}  // namespace qv::win32

// qv217r-ctl for Windows: the Win32 adapters handed to the tool's commands. What changes a
// profile or a setting goes to the running application of this user and session when there is
// one, as on Linux.

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "ctl/tool.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_hid_controller.h"
#include "platform/win32/win32_instance_pipe.h"
#include "platform/win32/win32_key_names.h"
#include "platform/win32/win32_pointer_settings.h"
#include "platform/win32/win32_process.h"
#include "shell/startup.h"
#include "windows_names.h"

namespace {

// Writing a profile to the mouse takes a few seconds; the application answers after it.
constexpr int kHandOverTimeoutMs = 60000;

}  // namespace

int main() {
  qv::win32::Win32ProcessSignals signals;
  const qv::ctl::ToolPlatform platform{
      .executableFolder = qv::win32::ExecutableFolder(),
      .folderInputs = qv::win32::FolderInputsFromWindows,
      .makeLoop = []() -> std::unique_ptr<qv::EventLoop> {
        auto loop = std::make_unique<qv::win32::Win32EventLoop>();
        if (!loop->Valid()) return nullptr;
        return loop;
      },
      .makeHid = [](qv::EventLoop& loop, qv::ReceiverIds,
                    qv::ctl::Notice) -> std::unique_ptr<qv::HidController> {
        return qv::win32::Win32HidController::Create(loop);
      },
      .accessRule = {},
      .pointerSettings = [] { return qv::win32::CreateWin32PointerSettings(); },
      .layoutKeyNames = [] { return qv::win32::CreateWin32KeyNames(); },
      .signals = signals,
      .handToRunningApp =
          [](const qv::InstanceMessage& request) -> std::optional<qv::InstanceReply> {
        return qv::win32::HandToRunningApp(qv::kInstanceName, qv::kMainWindowClass,
                                           qv::win32::WideFromUtf8(qv::kInstanceCaption), request,
                                           kHandOverTimeoutMs);
      },
  };
  // The arguments as UTF-16 from Windows, so that any file name reaches the commands whole.
  const std::vector<std::string> args = qv::win32::CommandLineArguments();
  // The text as UTF-16 to a console, as UTF-8 bytes when redirected.
  qv::win32::ConsoleStreamBuf outBuffer(GetStdHandle(STD_OUTPUT_HANDLE));
  qv::win32::ConsoleStreamBuf errBuffer(GetStdHandle(STD_ERROR_HANDLE));
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const int code = qv::ctl::RunTool(platform, args, out, err);
  out.flush();
  err.flush();
  return code;
}

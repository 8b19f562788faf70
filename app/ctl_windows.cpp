// qv217r-ctl for Windows: the Win32 adapters handed to the tool's commands. The hand-over to
// the running application is not wired yet.

#include <iostream>
#include <string>
#include <vector>

#include "ctl/tool.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_hid_controller.h"
#include "platform/win32/win32_key_names.h"
#include "platform/win32/win32_pointer_settings.h"
#include "platform/win32/win32_process.h"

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
      .handToRunningApp = {},
  };
  // The arguments as UTF-16 from Windows, so that any file name reaches the commands whole.
  const std::vector<std::string> args = qv::win32::CommandLineArguments();
  return qv::ctl::RunTool(platform, args, std::cout, std::cerr);
}

// qv217r-ctl, the command-line tool: the Linux adapters handed to the tool's commands.

#include <iostream>
#include <string>
#include <vector>

#include "ctl/tool.h"
#include "platform/linux/instance_client.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/linux_process.h"
#include "platform/linux/pointer_backends.h"
#include "platform/linux/poll_event_loop.h"
#include "platform/linux/udev_rule.h"
#include "platform/linux/xkb_key_names.h"
#include "shell/startup.h"

// An apply by the running application takes as long as a download: seconds when the mouse
// does not answer.
constexpr int kHandOverTimeoutMs = 60000;

int main(int argc, char** argv) {
  qv::linux_os::LinuxProcessSignals signals;
  const qv::ctl::ToolPlatform platform{
      .executableFolder = qv::linux_os::ExecutableFolder(argc > 0 ? argv[0] : nullptr),
      .folderInputs = {},
      .makeLoop = []() -> std::unique_ptr<qv::EventLoop> {
        auto loop = std::make_unique<qv::PollEventLoop>();
        if (!loop->Valid()) return nullptr;
        return loop;
      },
      .makeHid =
          [](qv::EventLoop& loop, qv::ReceiverIds ids, qv::ctl::Notice notice) {
            return qv::linux_hid::CreateLinuxHidController(loop,
                                                           {.receiverVendorId = ids.vendorId,
                                                            .receiverProductId = ids.productId,
                                                            .notice = std::move(notice)});
          },
      .accessRule =
          [](qv::ReceiverIds ids) {
            return qv::linux_hid::UdevRuleText(ids.vendorId, ids.productId);
          },
      // One-shot: the tool sets the settings and ends, so new devices need not be followed.
      .pointerSettings =
          [] {
            return qv::linux_pointer::CreatePointerSettingsBackend(
                qv::linux_pointer::ChoosePointerBackend(
                    qv::linux_pointer::PointerEnvironmentFromProcess()),
                {}, false);
          },
      .layoutKeyNames = [] { return qv::CreateLayoutKeyNames(); },
      .signals = signals,
      .handToRunningApp =
          [](const qv::InstanceMessage& request) {
            return qv::HandToRunningCopy(qv::kInstanceName, request, kHandOverTimeoutMs);
          },
  };
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return qv::ctl::RunTool(platform, args, std::cout, std::cerr);
}

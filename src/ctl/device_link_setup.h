#pragma once
// The loop and HID controller a device command talks through: the machine's devices, or the
// simulated receiver.

#include <memory>
#include <optional>
#include <string>

#include "ctl/tool.h"
#include "platform/sim/simulated_receiver.h"

namespace qv::ctl {

struct Link {
  std::unique_ptr<EventLoop> loop;
  std::unique_ptr<HidController> real;
  std::unique_ptr<SimulatedReceiver> simulated;
  [[nodiscard]] HidController& Hid() { return simulated ? simulated->Controller() : *real; }
};

// The simulated receiver on the given loop.
[[nodiscard]] Link SimulatedLink(ReceiverIds ids, std::unique_ptr<EventLoop> loop);
// The machine's devices on the platform's loop; nullopt after printing why not.
[[nodiscard]] std::optional<Link> RealLink(const Context& context, ReceiverIds ids);

// "XXXX:XXXX".
[[nodiscard]] std::string IdsText(ReceiverIds ids);

}  // namespace qv::ctl

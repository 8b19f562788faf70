/*
 * Builds the Link a device command talks through. SimulatedLink puts a simulated receiver on a
 * loop the caller gives it. RealLink takes the platform's loop and HID controller, and when a step
 * fails it prints the reason and returns nullopt.
 */
#include "ctl/device_link_setup.h"

#include <cstdio>

namespace qv::ctl {

Link SimulatedLink(ReceiverIds ids, std::unique_ptr<EventLoop> loop) {
  Link link;
  link.loop = std::move(loop);
  link.simulated = std::make_unique<SimulatedReceiver>(*link.loop, ids);
  return link;
}

std::optional<Link> RealLink(const Context& context, ReceiverIds ids) {
  auto loop = context.platform.makeLoop();
  if (!loop) {
    (void)Fail(context, "cannot set up the event loop");
    return std::nullopt;
  }
  if (!context.platform.makeHid) {
    (void)Fail(context, "this build cannot reach a receiver yet; --simulate uses a simulated one");
    return std::nullopt;
  }
  // The HID controller's messages go to the error stream; the lambda holds context by reference.
  auto hid = context.platform.makeHid(
      *loop, ids, [&context](const std::string& line) { context.err << line << "\n"; });
  if (!hid) {
    (void)Fail(context, "cannot watch the HID devices");
    return std::nullopt;
  }
  Link link;
  link.loop = std::move(loop);
  link.real = std::move(hid);
  return link;
}

std::string IdsText(ReceiverIds ids) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", ids.vendorId, ids.productId);
  return text;
}

}  // namespace qv::ctl

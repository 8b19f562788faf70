#pragma once
// The receiver that --simulate stands in for a real one, the same in both programs: the
// configured ids, the firmware's check byte, answers 1 ms after each command.

#include <memory>

#include "hid/receiver_match.h"
#include "platform/event_loop.h"
#include "platform/sim/sim_hid_controller.h"

namespace qv {

inline constexpr int kSimulatedLatencyMs = 1;

[[nodiscard]] SimReceiverOptions SimulatedReceiverOptions(ReceiverIds ids);

class SimulatedReceiver {
 public:
  // With arrivalMs 0 the receiver is plugged in already; else it arrives that long after,
  // as a real one is found a moment after start.
  SimulatedReceiver(EventLoop& loop, ReceiverIds ids, int arrivalMs = 0);
  SimulatedReceiver(const SimulatedReceiver&) = delete;
  SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;

  [[nodiscard]] SimHidController& Controller() { return *controller_; }
  [[nodiscard]] SimReceiver& Receiver() { return receiver_; }
  // Unplugs a present receiver, plugs in an absent one.
  void TogglePlug();
  // Once a second the mouse steps through the DPI levels, drains its battery and now and then
  // asks for the polling rate back, so that a listener has something to show.
  void StartDemoReports();

 private:
  EventLoop& loop_;
  std::unique_ptr<SimHidController> controller_;
  SimReceiver& receiver_;
  std::unique_ptr<Timer> arrival_;
  std::unique_ptr<Timer> demo_;
};

}  // namespace qv

/*
 * Builds the receiver that stands in for a real one: options from the configured ids, check byte
 * and simulated latency; a SimHidController holding that one receiver; and timers that plug it in
 * late, toggle it and feed it demo reports.
 */
#include "platform/sim/simulated_receiver.h"

#include "protocol/device_protocol.h"

namespace qv {
namespace {

constexpr int kDemoReportIntervalMs = 1000;

}  // namespace

SimReceiverOptions SimulatedReceiverOptions(ReceiverIds ids) {
  SimReceiverOptions options;
  options.vendorId = ids.vendorId;
  options.productId = ids.productId;
  options.guard = kCheckByteGuard;
  options.latencyMs = kSimulatedLatencyMs;
  return options;
}

SimulatedReceiver::SimulatedReceiver(EventLoop& loop, ReceiverIds ids, int arrivalMs)
    : loop_(loop),
      controller_(std::make_unique<SimHidController>(loop)),
      receiver_(controller_->AddReceiver([&] {
        SimReceiverOptions options = SimulatedReceiverOptions(ids);
        // Plugged in at once only without a delay; otherwise the arrival timer below plugs it in.
        options.pluggedIn = arrivalMs <= 0;
        return options;
      }())) {
  if (arrivalMs <= 0) return;
  arrival_ = loop.CreateTimer();
  arrival_->SetInterval(arrivalMs);
  arrival_->SetHandler([this] {
    // Stopped first so the repeating timer plugs the receiver in once.
    arrival_->Stop();
    receiver_.PlugIn();
  });
  arrival_->Start();
}

void SimulatedReceiver::TogglePlug() {
  // Cancels a pending arrival, so the timer cannot plug in again after a manual toggle.
  if (arrival_) arrival_->Stop();
  if (receiver_.PluggedIn()) {
    receiver_.Unplug();
  } else {
    receiver_.PlugIn();
  }
}

void SimulatedReceiver::StartDemoReports() {
  demo_ = loop_.CreateTimer();
  demo_->SetInterval(kDemoReportIntervalMs);
  demo_->SetHandler([this, tick = 0]() mutable {
    ++tick;
    // Tick 1 gives level 1 and battery 248, tick 6 gives level 0 and battery 213.
    receiver_.SendDpiLevel(static_cast<std::uint8_t>(tick % 6));
    receiver_.SendBattery(static_cast<std::uint8_t>(255 - (tick * 7) % 256));
    if (tick % 3 == 0) receiver_.SendRestoreTrigger();
  });
  demo_->Start();
}

}  // namespace qv

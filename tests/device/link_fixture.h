/*
 * Builds a DeviceLink over a virtual clock, a simulated HID controller, the recording host and a
 * FieldProfileState bound to the fixture's own fields. A test sets profile state by assigning
 * those fields and reads the link's effects the same way. Receivers are added before Start, which
 * creates the link and runs pending clock events so enumeration completes.
 */
#pragma once
// A device link on the virtual clock with the simulated receiver and a recording host.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "fake_device_host.h"
#include "field_profile_state.h"
#include "platform/sim/sim_hid_controller.h"
#include "support/virtual_clock.h"

namespace qv::test {

// Each byte becomes two lower-case hex digits, joined by single spaces with none trailing; an
// empty span gives an empty string.
inline std::string HexLine(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

class LinkFixture : public ::testing::Test {
 protected:
  static constexpr std::uint16_t kVid = 0x25A7;
  static constexpr std::uint16_t kPid = 0xFA70;

  LinkFixture() { ResetProfiles(profiles, kAllSlots); }

  static SimReceiverOptions Options(std::uint16_t vid = kVid, std::uint16_t pid = kPid) {
    SimReceiverOptions options;
    options.vendorId = vid;
    options.productId = pid;
    options.guard = kCheckByteGuard;
    // One millisecond of latency is why an acknowledged ordinary command takes 1 ms in the tests.
    options.latencyMs = 1;
    return options;
  }

  SimReceiver& AddReceiver(std::uint16_t vid = kVid, std::uint16_t pid = kPid) {
    return hid.AddReceiver(Options(vid, pid));
  }

  // The start of the main window: the unplugged state, then one enumeration.
  void Start(ReceiverIds ids = {kVid, kPid}) {
    link = std::make_unique<DeviceLink>(clock, hid, host, state, ids);
    link->SetAppReady(true);
    link->UpdateConnectionState();
    link->Enumerate();
    clock.RunPending();
  }

  static std::vector<std::string> Written(const SimReceiver& receiver) {
    std::vector<std::string> lines;
    for (const auto& report : receiver.Written()) lines.push_back(HexLine(report));
    return lines;
  }

  [[nodiscard]] CommandResult Send(std::uint8_t command, CommandParams params = {}) {
    return link->SendCommand(DeviceCommand(command, params));
  }

  VirtualClock clock;
  SimHidController hid{clock};
  FakeDeviceHost host;
  ProfileTable profiles{};
  int current = 0;
  int active = 0;
  bool busy = false;
  int lastDpi = -1;
  // Binds the five fields above by reference, so a value a test assigns is what the link reads and
  // a value the link stores is what the test sees.
  FieldProfileState state{profiles, current, active, busy, lastDpi};
  std::unique_ptr<DeviceLink> link;
};

}  // namespace qv::test

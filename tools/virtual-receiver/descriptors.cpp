#include "platform/sim/sim_hid_controller.h"
#include "virtual_bus.h"

namespace qv::vr {

namespace {

// A five-button mouse with a wheel, report id 1, and nothing else: a device with the
// receiver's ids that has no command interface.
constexpr std::uint8_t kMouseCollection[] = {
    0x05, 0x01,        // usage page generic desktop
    0x09, 0x02,        // usage mouse
    0xA1, 0x01,        // collection application
    0x85, 0x01,        //   report id 1
    0x09, 0x01,        //   usage pointer
    0xA1, 0x00,        //   collection physical
    0x05, 0x09,        //     usage page button
    0x19, 0x01,        //     usage minimum 1
    0x29, 0x05,        //     usage maximum 5
    0x15, 0x00,        //     logical minimum 0
    0x25, 0x01,        //     logical maximum 1
    0x95, 0x05,        //     report count 5
    0x75, 0x01,        //     report size 1
    0x81, 0x02,        //     input data, variable, absolute
    0x95, 0x01,        //     report count 1
    0x75, 0x03,        //     report size 3
    0x81, 0x01,        //     input constant (padding)
    0x05, 0x01,        //     usage page generic desktop
    0x09, 0x30,        //     usage x
    0x09, 0x31,        //     usage y
    0x16, 0x01, 0x80,  //     logical minimum -32767
    0x26, 0xFF, 0x7F,  //     logical maximum 32767
    0x75, 0x10,        //     report size 16
    0x95, 0x02,        //     report count 2
    0x81, 0x06,        //     input data, variable, relative
    0x09, 0x38,        //     usage wheel
    0x15, 0x81,        //     logical minimum -127
    0x25, 0x7F,        //     logical maximum 127
    0x75, 0x08,        //     report size 8
    0x95, 0x01,        //     report count 1
    0x81, 0x06,        //     input data, variable, relative
    0xC0,              //   end collection
    0xC0,              // end collection
};

}  // namespace

// The same receiver as the simulated one, so both are matched by the same descriptor.
std::vector<std::uint8_t> ReceiverDescriptor() {
  return SimReceiverDescriptor();
}

std::vector<std::uint8_t> MouseOnlyDescriptor() {
  return std::vector<std::uint8_t>(std::begin(kMouseCollection), std::end(kMouseCollection));
}

}  // namespace qv::vr

#pragma once
// The mouse's decoded state as one line of JSON, for tests to compare.

#include <string>

#include "platform/sim/firmware_model.h"

namespace qv::vr {

[[nodiscard]] std::string MouseStateJson(const MouseState& state);

}  // namespace qv::vr

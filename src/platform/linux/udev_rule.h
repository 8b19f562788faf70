#pragma once
// The udev rule that lets the user at the seat open the receiver's hidraw nodes. uaccess only
// takes effect in a rule file numbered below 73, hence the file's name.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::linux_hid {

inline constexpr std::string_view kUdevRuleFileName = "70-qv217r.rules";

[[nodiscard]] std::string UdevRuleText(std::uint16_t vendorId, std::uint16_t productId);

}  // namespace qv::linux_hid

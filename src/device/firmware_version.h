#pragma once

#include <cstdint>
#include <string>

namespace qv {

// The receiver's USB release number as the help page shows it: hexadecimal digits with a
// point before the last two, the top digit only when it is not 0 (0x0105 is 1.05, 0x1A03 is
// 1A.03).
[[nodiscard]] std::string FirmwareVersionText(std::uint16_t version);

}  // namespace qv

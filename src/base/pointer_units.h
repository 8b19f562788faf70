#pragma once
// Conversions between the profile's pointer units (speed 1..20, acceleration on/off) and the
// units of the desktops. Every desktop adapter converts here, so a value reads back as it was
// written whichever desktop stores it.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace qv {

inline constexpr int kPointerSpeedMin = 1;
inline constexpr int kPointerSpeedMax = 20;
inline constexpr int kPointerSpeedNeutral = 10;

// Speed 1..20 to the desktops' -1..1, 10 being 0: steps of 1/9 below the neutral value and
// 1/10 above it, so both ends land on -1 and +1.
[[nodiscard]] double DesktopSpeedFromPointerSpeed(int speed);
// The nearest of the twenty speeds; values outside -1..1 read as the nearest end.
[[nodiscard]] int PointerSpeedFromDesktopSpeed(double desktopSpeed);

// GNOME's accel-profile: 'adaptive' when on, 'flat' when off; 'default' is libinput's
// default, which is adaptive. Anything else is unknown.
[[nodiscard]] std::string_view AccelProfileName(bool on);
[[nodiscard]] std::optional<bool> AccelerationFromProfileName(std::string_view name);

// libinput's "Accel Profile Enabled" flags: adaptive, flat and (on newer drivers) custom.
inline constexpr std::size_t kMaxAccelProfileFlags = 3;
using AccelProfileFlags = std::array<int, kMaxAccelProfileFlags>;
// The flags for on/off, of which the first `count` items (2 or 3) are used.
[[nodiscard]] AccelProfileFlags AccelProfileFlagsFor(bool on);
// On when adaptive is enabled, off when only flat is; unknown otherwise (custom, or too few).
[[nodiscard]] std::optional<bool> AccelerationFromProfileFlags(std::span<const int> flags);

}  // namespace qv

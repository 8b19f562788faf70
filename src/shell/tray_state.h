#pragma once
// The two pictures of the tray icon: connected and unplugged.

#include <filesystem>
#include <optional>

#include "platform/tray_icon.h"

namespace qv {

struct TrayImages {
  std::optional<int> connected;
  std::optional<int> unplugged;
};

// Loads both pictures that exist; the connected one also becomes the application's icon.
[[nodiscard]] TrayImages LoadTrayImages(TrayIcon& tray, const std::filesystem::path& connected,
                                        const std::filesystem::path& unplugged);

// Without a connected picture the icon keeps whatever it shows; without an unplugged one the
// connected picture stands for both states.
void UpdateTrayIcon(TrayIcon& tray, const TrayImages& images, bool connected);

}  // namespace qv

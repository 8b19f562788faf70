/*
 * Loads the connected and unplugged tray pictures as optional image handles, then switches the
 * tray between them as the connection state changes.
 */
#include "shell/tray_state.h"

namespace qv {

TrayImages LoadTrayImages(TrayIcon& tray, const std::filesystem::path& connected,
                          const std::filesystem::path& unplugged) {
  TrayImages images;
  images.unplugged = tray.LoadImage(unplugged.string());
  images.connected = tray.LoadImage(connected.string());
  // Only a connected picture that loaded replaces the application icon; when it fails to load,
  // that icon is never touched.
  if (images.connected) tray.UseAsApplicationIcon(*images.connected);
  return images;
}

void UpdateTrayIcon(TrayIcon& tray, const TrayImages& images, bool connected) {
  if (!images.connected) return;
  int candidate = *images.connected;
  if (!connected && images.unplugged) candidate = *images.unplugged;
  tray.ShowImage(candidate);
}

}  // namespace qv

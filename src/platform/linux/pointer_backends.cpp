/*
 * Turns a PointerBackendChoice into a working settings backend. Create maps each kind to its
 * factory, and CreatePointerSettingsBackend logs one line naming the backend and the reason for
 * it. When a factory returns null, CreatePointerSettingsBackend hands back a NoopPointerSettings
 * instead, so callers never get null. The Xfce backend is seeded with the X server's libinput
 * pointers.
 */
#include "platform/linux/pointer_backends.h"

#include "platform/linux/gsettings_pointer_settings.h"
#include "platform/linux/kde_pointer_settings.h"
#include "platform/linux/x11_pointer_devices.h"
#include "platform/linux/x11_pointer_settings.h"
#include "platform/linux/xfconf_pointer_settings.h"

namespace qv::linux_pointer {
namespace {

// The X server's pointers under Xfce's names; none without an X server.
std::vector<XfconfPointer> XfcePointersFromX() {
  // Each libinput pointer is paired with Xfconf's name for it and the number of acceleration
  // profile flags. The count falls back to 2 when the flags cannot be read; the list is empty when
  // no X server opens.
  std::vector<XfconfPointer> out;
  auto x = X11PointerDevices::Open();
  if (!x) return out;
  for (const X11PointerDevice& device : x->LibinputPointers()) {
    const auto flags = x->AccelProfileFlags(device.id);
    out.push_back({XfconfDeviceName(device.name), flags ? flags->size() : 2});
  }
  return out;
}

std::unique_ptr<PointerSettingsBackend> Create(PointerBackendKind kind, bool followNewDevices) {
  switch (kind) {
    case PointerBackendKind::GnomeSettings:
      return CreateGSettingsPointerSettings(kGnomeMouseSchema);
    case PointerBackendKind::CinnamonSettings:
      return CreateGSettingsPointerSettings(kCinnamonMouseSchema);
    case PointerBackendKind::KdeWayland:
      return CreateKdePointerSettings(KdeSession::Wayland);
    case PointerBackendKind::KdeX11:
      return CreateKdePointerSettings(KdeSession::X11);
    case PointerBackendKind::Xfce:
      return CreateXfconfPointerSettings(XfcePointersFromX());
    case PointerBackendKind::X11:
      // Only the X11 backend receives followNewDevices.
      return CreateX11PointerSettings(nullptr, followNewDevices);
    case PointerBackendKind::None:
      return nullptr;
  }
  // Reached only for a value outside the enumerators listed in the switch.
  return nullptr;
}

}  // namespace

std::unique_ptr<PointerSettingsBackend> CreatePointerSettingsBackend(
    const PointerBackendChoice& choice, const std::function<void(const std::string&)>& log,
    bool followNewDevices) {
  // The name is taken before Create so that both the success and the failure log lines can use it.
  const std::string wanted(PointerBackendKindName(choice.kind));
  std::unique_ptr<PointerSettingsBackend> backend = Create(choice.kind, followNewDevices);
  if (backend) {
    if (log) log("pointer settings: " + wanted + " (" + choice.reason + ")");
    return backend;
  }
  // Two failure lines are kept apart: None was chosen, or a real kind was chosen but its factory
  // gave nothing. For example: "pointer settings: none (xfce chosen by XDG_CURRENT_DESKTOP=XFCE,
  // but it is not available)".
  if (log) {
    if (choice.kind == PointerBackendKind::None) {
      log("pointer settings: none (" + choice.reason + ")");
    } else {
      log("pointer settings: none (" + wanted + " chosen by " + choice.reason +
          ", but it is not available)");
    }
  }
  // The result is never null, whatever the choice.
  return std::make_unique<NoopPointerSettings>();
}

}  // namespace qv::linux_pointer

/*
 * Implements X11PointerDevices over Xlib and XInput 2. Open installs a process-wide error handler
 * that ignores errors, opens the display and requires XInput 2.0; XlibPointerDevices then owns the
 * connection until destruction. Getters go through Read, which accepts a property only with the
 * expected type and format. Each setter replaces a property, syncs so the request reaches the
 * server, then reads it back to judge success. The hierarchy methods let a separate watcher object
 * notice slave devices that are added or enabled.
 */
#include "platform/linux/x11_pointer_devices.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qv::linux_pointer {
namespace {

// Xlib's default handler ends the process on any error, and a device can vanish between
// listing and changing it. Errors are noticed by reading the property back instead.
int IgnoreXError(Display*, XErrorEvent*) {
  // Returning 0 lets Xlib carry on after an error; a failed request then shows only as a read-back
  // that differs.
  return 0;
}

// Lets unique_ptr release Xlib-allocated property data on every return path.
struct XFreeDeleter {
  void operator()(void* p) const {
    if (p != nullptr) XFree(p);
  }
};

class XlibPointerDevices final : public X11PointerDevices {
 public:
  // Atoms are interned with only_if_exists False, so they are created if absent and valid even
  // before any device carries the property.
  XlibPointerDevices(Display* display, int xiOpcode)
      : display_(display),
        xiOpcode_(xiOpcode),
        speedAtom_(XInternAtom(display, kAccelSpeedProperty, False)),
        profileAtom_(XInternAtom(display, kAccelProfileProperty, False)),
        floatAtom_(XInternAtom(display, "FLOAT", False)) {}
  // The object owns the Display, and closing it here ends the connection.
  ~XlibPointerDevices() override { XCloseDisplay(display_); }
  XlibPointerDevices(const XlibPointerDevices&) = delete;
  XlibPointerDevices& operator=(const XlibPointerDevices&) = delete;

  std::vector<X11PointerDevice> LibinputPointers() override {
    std::vector<X11PointerDevice> out;
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
      // Only enabled slave pointers count; master devices and keyboards are skipped.
      if (info[i].use != XISlavePointer || info[i].enabled == False) continue;
      // A device stays only if reading Accel Speed succeeds, meaning the property holds exactly
      // one 32-bit FLOAT item.
      if (!AccelSpeed(info[i].deviceid)) continue;
      out.push_back({info[i].deviceid, info[i].name != nullptr ? info[i].name : ""});
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
    return out;
  }

  std::optional<double> AccelSpeed(int device) override {
    // Read hands back the raw 32-bit item as a long, so its bits are reinterpreted as a float
    // rather than converted numerically.
    const auto bytes = Read(device, speedAtom_, floatAtom_, 32);
    if (!bytes || bytes->size() != 1) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>((*bytes)[0]);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  bool SetAccelSpeed(int device, double speed) override {
    const auto value = static_cast<float>(speed);
    // Unlike core X properties, XInput 2 properties travel as 32-bit items, not longs.
    unsigned char item[sizeof(float)];
    std::memcpy(item, &value, sizeof item);
    XIChangeProperty(display_, device, speedAtom_, floatAtom_, 32, XIPropModeReplace, item, 1);
    XSync(display_, False);
    const auto back = AccelSpeed(device);
    // The read-back is compared with the float actually sent, not the double argument. For 0.3,
    // both sides are the same float widened, so the difference is 0.
    return back && std::fabs(*back - value) < 1e-6;
  }

  std::optional<std::vector<int>> AccelProfileFlags(int device) override {
    // Each profile flag is one 8-bit INTEGER item.
    const auto items = Read(device, profileAtom_, XA_INTEGER, 8);
    if (!items) return std::nullopt;
    return std::vector<int>(items->begin(), items->end());
  }

  bool SetAccelProfileFlags(int device, std::span<const int> flags) override {
    // Each int is narrowed to one byte before sending.
    std::vector<unsigned char> bytes(flags.begin(), flags.end());
    XIChangeProperty(display_, device, profileAtom_, XA_INTEGER, 8, XIPropModeReplace, bytes.data(),
                     static_cast<int>(bytes.size()));
    XSync(display_, False);
    const auto back = AccelProfileFlags(device);
    // Success requires the read-back to match the flags in both length and order.
    return back && std::equal(back->begin(), back->end(), flags.begin(), flags.end());
  }

  // The socket of this connection, for a watch thread to poll.
  int ConnectionFd() const override { return ConnectionNumber(display_); }

  bool SelectHierarchyEvents() override {
    // A bit mask sized for every XI event up to XI_LASTEVENT, with only the hierarchy bit set.
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_HierarchyChanged);
    XIEventMask events{XIAllDevices, static_cast<int>(sizeof mask), mask};
    // Selected on the root window for XIAllDevices, so changes to any device are reported here.
    const Status status = XISelectEvents(display_, DefaultRootWindow(display_), &events, 1);
    // XFlush sends the selection without waiting for a round trip.
    XFlush(display_);
    return status == Success;
  }

  bool DrainDeviceAdded() override {
    bool added = false;
    // The loop runs until XPending reports an empty queue, so every queued event is consumed;
    // events that are not XI are discarded.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) continue;
      // A cookie whose data was fetched is always released by the XFreeEventData below; one that
      // could not be fetched is skipped.
      if (XGetEventData(display_, cookie) == False) continue;
      if (cookie->evtype == XI_HierarchyChanged) {
        const auto* hierarchy = static_cast<XIHierarchyEvent*>(cookie->data);
        // Once true it stays true, but the remaining events are still drained.
        added = added || (hierarchy->flags & (XISlaveAdded | XIDeviceEnabled)) != 0;
      }
      XFreeEventData(display_, cookie);
    }
    return added;
  }

 private:
  // The property's items when it exists with the given type and format.
  std::optional<std::vector<long>> Read(int device, Atom property, Atom type, int format) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for any type, reading at most 16 32-bit units from offset 0 without deleting; the type
    // and format are then checked against what the caller expects.
    const Status status = XIGetProperty(display_, device, property, 0, 16, False, AnyPropertyType,
                                        &actualType, &actualFormat, &count, &after, &data);
    // Ownership is taken at once, so the data is freed on the mismatch return as well.
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (status != Success || actualType != type || actualFormat != format || data == nullptr) {
      return std::nullopt;
    }
    std::vector<long> items(count);
    for (unsigned long i = 0; i < count; ++i) {
      if (format == 32) {
        std::uint32_t v = 0;
        // In an XI2 reply, format 32 items sit packed at 4-byte offsets.
        std::memcpy(&v, data + i * 4, 4);
        items[i] = static_cast<long>(v);
      } else {
        // Only format 8 reaches this branch, since callers pass 8 or 32 and the actual format must
        // match; each byte is one item.
        items[i] = data[i];
      }
    }
    return items;
  }

  Display* display_;
  int xiOpcode_;
  Atom speedAtom_;
  Atom profileAtom_;
  Atom floatAtom_;
};

}  // namespace

std::unique_ptr<X11PointerDevices> X11PointerDevices::Open(const char* displayName) {
  // The error handler is process-wide, so it also covers every other Xlib connection in the
  // process.
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  int opcode = 0;
  int event = 0;
  int error = 0;
  // Requests XInput 2.0; XIQueryVersion fails when the server lacks XI2.
  int major = 2;
  int minor = 0;
  // XQueryExtension also yields the major opcode that DrainDeviceAdded matches event cookies
  // against.
  if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) == False ||
      XIQueryVersion(display, &major, &minor) != Success) {
    // The display is closed here so that a failed check does not leak the connection.
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<XlibPointerDevices>(display, opcode);
}

}  // namespace qv::linux_pointer

/*
 * Lists hidraw nodes through libudev and then follows their add and remove events. Start opens a
 * udev context and a monitor filtered to hidraw. It enumerates the present nodes into the caller's
 * vector, sorted by NodeOrderLess. Only then does it hand the monitor's descriptor to an
 * FdWatchThread that runs ReceiveEvent. Every added node, listed or announced, goes through
 * AddedFromUdev, which probes the node and reads the USB release number and HID ids from parent
 * devices; removals carry only the path.
 */
#include "platform/linux/udev_node_source.h"

#include <libudev.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/linux/release_number.h"

namespace qv::linux_hid {

namespace {

// Accepts only a whole, non-empty hex field. "046D" gives 0x46D, while "" or "46Dx" give none
// because from_chars must consume every character.
std::optional<std::uint32_t> HexField(std::string_view text) {
  std::uint32_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::uint16_t UsbReleaseNumber(udev_device* device) {
  // Walks up the sysfs parents to the USB device itself, the node that carries bcdDevice.
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
  if (usb == nullptr) return 0;  // not a USB device (Bluetooth, I2C): no release number
  const char* bcd = udev_device_get_sysattr_value(usb, "bcdDevice");
  // A missing or unparsable bcdDevice reads as 0, the same as a device with no USB parent.
  return bcd == nullptr ? 0 : ParseReleaseNumber(bcd).value_or(0);
}

std::optional<HidId> HidParentId(udev_device* device) {
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
  if (hid == nullptr) return std::nullopt;
  const char* id = udev_device_get_property_value(hid, "HID_ID");
  return id == nullptr ? std::nullopt : ParseHidId(id);
}

}  // namespace

// For "0003:0000046D:0000C52B" the colons sit at 4 and 13, giving bus 0x3, vendor 0x46D and
// product 0xC52B. The bus is only checked to be hex. Fewer than two colons, a third colon (it
// lands in the product field) or ids above 0xFFFF all give none.
std::optional<HidId> ParseHidId(std::string_view text) {
  const auto first = text.find(':');
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto bus = HexField(text.substr(0, first));
  const auto vendor = HexField(text.substr(first + 1, second - first - 1));
  const auto product = HexField(text.substr(second + 1));
  if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) return std::nullopt;
  return HidId{.vendorId = static_cast<std::uint16_t>(*vendor),
               .productId = static_cast<std::uint16_t>(*product)};
}

NodeEvent AddedFromUdev(udev_device* device, const char* devnode) {
  NodeEvent event;
  event.kind = NodeEvent::Kind::Added;
  event.path = devnode;
  event.probe = ProbeNode(event.path);
  event.versionNumber = UsbReleaseNumber(device);
  // With no HID parent, or an unparsable HID_ID, the ids keep NodeEvent's defaults.
  if (const auto id = HidParentId(device)) {
    event.knownVendorId = id->vendorId;
    event.knownProductId = id->productId;
  }
  return event;
}

UdevNodeSource::~UdevNodeSource() {
  // The watch thread is released first because ReceiveEvent reads monitor_; unreferencing the
  // monitor before that would leave the thread holding a freed handle.
  thread_.reset();
  if (monitor_ != nullptr) udev_monitor_unref(monitor_);
  if (udev_ != nullptr) udev_unref(udev_);
}

bool UdevNodeSource::Start(Sink sink, std::vector<NodeEvent>& present) {
  sink_ = std::move(sink);
  udev_ = udev_new();
  // Early false returns leave any handles already created to the destructor, which unreferences
  // whichever are non-null.
  if (udev_ == nullptr) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_ == nullptr) return false;
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    return false;
  }
  // The context passes to the thread only after the listing is done with it.
  ListPresent(present);
  // ReceiveEvent always returns true, so it never asks the thread to end.
  thread_ = FdWatchThread::Start(udev_monitor_get_fd(monitor_), [this] { return ReceiveEvent(); });
  return thread_ != nullptr;
}

void UdevNodeSource::ListPresent(std::vector<NodeEvent>& present) {
  udev_enumerate* enumerate = udev_enumerate_new(udev_);
  if (enumerate == nullptr) return;
  if (udev_enumerate_add_match_subsystem(enumerate, "hidraw") >= 0 &&
      udev_enumerate_scan_devices(enumerate) >= 0) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
      // Each listed device is created and unreferenced within its own iteration; entries without a
      // device node are skipped.
      udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
      if (device == nullptr) continue;
      if (const char* devnode = udev_device_get_devnode(device)) {
        present.push_back(AddedFromUdev(device, devnode));
      }
      udev_device_unref(device);
    }
  }
  udev_enumerate_unref(enumerate);
  // The whole vector is sorted, including anything the caller already put in it; stable_sort keeps
  // enumeration order among paths that NodeOrderLess ranks equal.
  std::stable_sort(present.begin(), present.end(), [](const NodeEvent& a, const NodeEvent& b) {
    return NodeOrderLess(a.path, b.path);
  });
}

bool UdevNodeSource::ReceiveEvent() {
  // The monitor socket is non-blocking: nullptr means the queue is drained.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(device);
    const char* devnode = udev_device_get_devnode(device);
    // Events lacking an action or a node are dropped, as are actions other than add and remove.
    if (action != nullptr && devnode != nullptr) {
      if (std::strcmp(action, "add") == 0) {
        sink_(AddedFromUdev(device, devnode));
      } else if (std::strcmp(action, "remove") == 0) {
        NodeEvent removed;
        removed.kind = NodeEvent::Kind::Removed;
        removed.path = devnode;
        sink_(std::move(removed));
      }
    }
    // Every received device is unreferenced, whether or not it produced an event.
    udev_device_unref(device);
  }
  return true;
}

}  // namespace qv::linux_hid

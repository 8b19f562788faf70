// Keeping the tray, the tray menu and the main window in step with the receiver.

#include "device/device_link.h"
#include "device/firmware_version.h"

namespace qv {

void DeviceLink::UpdateConnectionState() {
  if (ReceiverReady()) {
    host_.UpdateTrayIcon(true);
    host_.SetConfigEntryEnabled(true);
    host_.ShowFirmwareVersion(FirmwareVersionText(receiver_->Attributes().versionNumber));
  } else {
    host_.UpdateTrayIcon(false);
    host_.SetConfigEntryEnabled(false);
    host_.HideMainWindow();
  }
}

}  // namespace qv

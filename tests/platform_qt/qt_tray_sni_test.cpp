#include <QDBusConnection>
#include <QDBusInterface>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_tray_icon.h"
#include "qt_desktop_fixture.h"
#include "support/needs.h"

namespace qv {
namespace {

using test::WaitFor;

// The bus name under which the icon registered with the watcher, as a host learns it.
QString ItemService() {
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher);
  return host.property("RegisteredStatusNotifierItems").toStringList().value(0);
}

// Calls methods of the item as the host does. The answers come from this very process, so
// the calls run beside it while it handles its events.
class Host {
 public:
  explicit Host(QString item) : item_(std::move(item)) {}
  ~Host() {
    for (auto& call : calls_) call->waitForFinished(3000);
  }

  void Calls(const char* method) {
    auto& call = calls_.emplace_back(std::make_unique<QProcess>());
    call->start(
        "dbus-send",
        {"--session", "--print-reply", "--dest=" + item_, "/StatusNotifierItem",
         QStringLiteral("org.kde.StatusNotifierItem.%1").arg(method), "int32:10", "int32:10"});
  }

 private:
  QString item_;
  std::vector<std::unique_ptr<QProcess>> calls_;
};

TEST(QtTrayOnStatusNotifierHost, single_activation_opens_and_context_request_opens_the_menu) {
  if (!test::desktopReady) QV_NEEDS(test::desktopMissing);
  QtEventLoop loop;
  QTemporaryDir folder;
  QImage picture(22, 22, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(folder.filePath("Icon.ico"), "ICO"));
  QtTrayIcon tray;
  QtPopupMenu menu;
  (void)menu.AddEntry(kMenuRoot, "Control panel");
  const auto image = tray.LoadImage(folder.filePath("Icon.ico").toStdString());
  ASSERT_TRUE(image.has_value());
  tray.ShowImage(*image);
  tray.SetMenu(&menu);
  std::vector<std::string> events;
  tray.SetTriggerHandler([&] { events.push_back("trigger"); });
  tray.SetDoubleClickHandler([&] { events.push_back("open"); });
  tray.SetVisible(true);
  EXPECT_TRUE(tray.OnStatusNotifierHost());
  EXPECT_TRUE(tray.HostAvailable());
  QString service;
  ASSERT_TRUE(WaitFor(loop, 3000, [&] { return !(service = ItemService()).isEmpty(); }));

  Host host(service);
  host.Calls("Activate");
  ASSERT_TRUE(WaitFor(loop, 3000, [&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<std::string>{"open"});

  host.Calls("ContextMenu");
  ASSERT_TRUE(WaitFor(loop, 3000, [&] { return menu.Menu()->isVisible(); }));
  menu.Menu()->hide();

  // While the window is busy the icon takes no clicks.
  tray.SetMouseEnabled(false);
  host.Calls("Activate");
  host.Calls("ContextMenu");
  EXPECT_FALSE(WaitFor(loop, 500, [&] { return events.size() > 1 || menu.Menu()->isVisible(); }));
}

}  // namespace
}  // namespace qv

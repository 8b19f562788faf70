// The tray adapter on a StatusNotifierItem host: a private Xvfb (Qt picks its tray on a desktop
// platform only), a private session bus and a stand-in for the host's watcher in a child
// process. Every test is skipped (failed under CI=true) with the reason when those are missing.
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "desktop_processes.h"
#include "qt_desktop_fixture.h"

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// Reports a host, and takes every item's registration.
class FakeWatcher final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
        "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
        "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (message.interface() == u"org.freedesktop.DBus.Properties" && member == u"Get") {
      const QString name = message.arguments().value(1).toString();
      QVariant value;
      if (name == u"IsStatusNotifierHostRegistered") value = true;
      if (name == u"ProtocolVersion") value = 0;
      if (name == u"RegisteredStatusNotifierItems") value = items_;
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
      return true;
    }
    if (member == u"RegisterStatusNotifierItem" || member == u"RegisterStatusNotifierHost") {
      // An item names its bus name, or only its object path on the caller's connection.
      const QString item = message.arguments().value(0).toString();
      if (member == u"RegisterStatusNotifierItem") {
        items_ << (item.startsWith(u'/') ? message.service() : item);
      }
      connection.send(message.createReply());
      return true;
    }
    return false;  // introspection is answered from introspect()
  }

 private:
  QStringList items_;
};

// The watcher's process; writes one byte to `ready` once its name is taken.
[[noreturn]] void RunWatcher(int argc, char** argv, int ready) {
  QCoreApplication app(argc, argv);
  FakeWatcher watcher;
  QDBusConnection bus = QDBusConnection::sessionBus();
  const bool ok = bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) &&
                  bus.registerService(QString::fromLatin1(kWatcher));
  if (ok) {
    (void)!write(ready, "1", 1);
  } else {
    std::fprintf(stderr, "watcher: %s\n", qPrintable(bus.lastError().message()));
  }
  close(ready);
  _exit(ok ? app.exec() : 1);
}

}  // namespace

namespace qv::test {
bool desktopReady = false;
std::string desktopMissing;
}  // namespace qv::test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pid_t xvfb = -1;
  pid_t bus = -1;
  pid_t watcher = -1;
  const bool listing = GTEST_FLAG_GET(list_tests);
  const bool tools =
      !listing && std::system("command -v Xvfb dbus-daemon dbus-send >/dev/null 2>&1") == 0;
  std::string display;
  std::string address;
  if (tools) {
    display = qv::test::StartXvfb(xvfb);
    address = qv::test::StartReporting("dbus-daemon",
                                       {"--session", "--nofork", "--print-address=FD"}, bus);
  }
  if (!display.empty() && !address.empty()) {
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    int ready[2];
    if (pipe(ready) == 0) {
      watcher = fork();
      if (watcher == 0) {
        close(ready[0]);
        RunWatcher(argc, argv, ready[1]);
      }
      close(ready[1]);
      char c = 0;
      qv::test::desktopReady = read(ready[0], &c, 1) == 1;
      close(ready[0]);
    }
  }
  if (!qv::test::desktopReady) {
    qv::test::desktopMissing = !tools            ? "Xvfb, dbus-daemon or dbus-send missing"
                               : display.empty() ? "Xvfb did not start"
                               : address.empty() ? "dbus-daemon did not start"
                                                 : "the stand-in watcher took no bus name";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  qv::test::Stop(watcher);
  qv::test::Stop(bus);
  qv::test::Stop(xvfb);
  return result;
}

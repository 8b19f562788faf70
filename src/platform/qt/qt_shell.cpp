#include "platform/qt/qt_shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace qv {
namespace {

// The address comes from config.ini: anything but a web or mail address (a file, a program,
// another scheme) must not reach the desktop's opener.
std::optional<QUrl> WebAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address).trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"http" || scheme == u"https") {
    if (url.host().isEmpty()) return std::nullopt;
    return url;
  }
  if (scheme == u"mailto" && !url.path().isEmpty()) return url;
  return std::nullopt;
}

}  // namespace

bool IsOpenableAddress(const std::string& address) {
  return WebAddress(address).has_value();
}

bool QtShell::OpenAddress(const std::string& address) {
  const auto url = WebAddress(address);
  return url && QDesktopServices::openUrl(*url);
}

}  // namespace qv

/*
 * Checks the shell adapter's address filter in two ways: a table of addresses run straight through
 * IsOpenableAddress, and QtShell::OpenAddress observed through QDesktopServices handlers that
 * route the file and https schemes to a recording object. The handlers are set before the calls
 * and unset at the end of the test.
 */
#include "platform/qt/qt_shell.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Stands in for the desktop's opener of the schemes it is registered for.
class UrlRecorder final : public QObject {
  Q_OBJECT

 public Q_SLOTS:
  // The slot's name must match the "open" string given to setUrlHandler, because Qt calls it by
  // name through the meta-object; that is why the class needs Q_OBJECT and the moc include at the
  // end of the file.
  void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

 public:
  // Each URL that reached the opener, in its string form and in call order.
  std::vector<std::string> opened;
};

TEST(QtShell, only_web_and_mail_addresses_are_opened) {
  struct Case {
    const char* address;
    bool openable;
  };
  // Accepted cases cover both allowed schemes, upper case and surrounding spaces; refused ones
  // cover other schemes, bare paths, a scheme with no host or mailbox, and addresses holding a
  // space or a newline.
  const Case cases[] = {
      {"http://www.example.com", true},
      {"https://example.com/support?id=5", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"  http://example.com  ", true},  // padding from an INI value
      {"mailto:support@example.com", true},
      {"", false},
      {"www.example.com", false},  // no scheme: could be a file name
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"smb://server/share", false},
      {"http://", false},
      {"https:///path-only", false},
      {"mailto:", false},
      {"http://exa mple.com", false},
      {"http://example.com\n--flag", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpenableAddress(c.address), c.openable) << '"' << c.address << '"';
  }
}

TEST(QtShell, refused_address_is_reported_and_not_opened) {
  UrlRecorder opener;
  const char* const schemes[] = {"file", "https"};
  // A refused scheme (file) and an accepted one (https) both go to the recorder, so an empty
  // record after the refused calls shows that OpenAddress stopped them, not a missing handler.
  for (const char* scheme : schemes) QDesktopServices::setUrlHandler(scheme, &opener, "open");
  QtShell shell;
  EXPECT_FALSE(shell.OpenAddress("file:///etc/passwd"));
  EXPECT_FALSE(shell.OpenAddress("/bin/sh"));
  EXPECT_TRUE(opener.opened.empty());
  // The same way an accepted address does reach the opener.
  EXPECT_TRUE(shell.OpenAddress("https://example.com/support"));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/support"});
  for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
}  // namespace qv

#include "qt_shell_test.moc"

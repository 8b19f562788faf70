#include "platform/qt/qt_shell.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(QtShell, only_web_and_mail_addresses_are_opened) {
  struct Case {
    const char* address;
    bool openable;
  };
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
  QtShell shell;
  EXPECT_FALSE(shell.OpenAddress("file:///etc/passwd"));
  EXPECT_FALSE(shell.OpenAddress("/bin/sh"));
}

}  // namespace
}  // namespace qv

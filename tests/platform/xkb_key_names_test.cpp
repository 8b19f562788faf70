// The layout's key names through libxkbcommon: the X server's layout on a private Xvfb switched
// with setxkbmap, and the XKB_DEFAULT_* layout where there is no X. Skipped without Xvfb and
// setxkbmap.
#include "platform/linux/xkb_key_names.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "keys/key_identify.h"
#include "support/needs.h"

namespace qv {
namespace {

// Restores an environment variable when the scope ends.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvScope() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class XkbKeyNamesTest : public ::testing::Test {
 protected:
  // An Xvfb on the first free display of this test's own range, so that it never meets the
  // servers of tests running beside it. Without -noreset the server starts over, with its
  // default layout, whenever setxkbmap leaves it without clients.
  static void SetUpTestSuite() {
    if (std::system("command -v Xvfb setxkbmap >/dev/null 2>&1") != 0) return;
    for (int n = 300; n < 330 && display_.empty(); ++n) {
      const std::string number = std::to_string(n);
      if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0 ||
          access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0) {
        continue;
      }
      const std::string display = ":" + number;
      xvfb_ = fork();
      if (xvfb_ == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-noreset", "-screen", "0", "320x200x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int tries = 0; tries < 100; ++tries) {
        if (waitpid(xvfb_, nullptr, WNOHANG) == xvfb_) break;  // lost the display to another
        if (std::system(("setxkbmap -display " + display + " -print >/dev/null 2>&1").c_str()) ==
            0) {
          display_ = display;
          break;
        }
        usleep(50000);
      }
      if (display_.empty()) Stop();
    }
  }
  static void Stop() {
    if (xvfb_ <= 0) return;
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = -1;
  }
  static void TearDownTestSuite() { Stop(); }

  static bool SetLayout(const std::string& layout) {
    return std::system(("DISPLAY=" + display_ + " setxkbmap " + layout).c_str()) == 0;
  }

  static inline pid_t xvfb_ = -1;
  static inline std::string display_;
};

TEST_F(XkbKeyNamesTest, xServer_layoutSwitchShowsAfterReload) {
  if (display_.empty()) QV_NEEDS("no Xvfb or setxkbmap");
  EnvScope display("DISPLAY", display_.c_str());
  ASSERT_TRUE(SetLayout("us"));
  auto names = CreateLayoutKeyNames();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->KeyName(0x10, false), "Q");
  EXPECT_EQ(KeyNameFromUsage(*names, 0x14), "Q");

  ASSERT_TRUE(SetLayout("fr"));
  EXPECT_EQ(names->KeyName(0x10, false), "Q") << "the layout is read at Reload only";
  names->Reload();
  struct Case {
    std::uint32_t scan;
    bool extended;
    const char* name;
  };
  const Case french[] = {
      {0x10, false, "A"},                             // evdev 16
      {0x2C, false, "W"}, {0x03, false, "\xC3\x89"},  // level 0 of the 2 key is é, upper-cased
      {0x1A, false, ""},                              // dead circumflex
      {0x39, false, ""},                              // Space
      {0x3B, false, ""},                              // F1
      {0x47, false, ""},                              // keypad 7
      {0x35, true, ""},                               // keypad slash
  };
  for (const Case& c : french) EXPECT_EQ(names->KeyName(c.scan, c.extended), c.name) << c.scan;
  // Where the layout has no name, the key tables' own name shows.
  EXPECT_EQ(KeyNameFromUsage(*names, 0x2F), "[{");
  EXPECT_EQ(KeyNameFromUsage(*names, 0x14), "A");
  ASSERT_TRUE(SetLayout("us"));
}

TEST_F(XkbKeyNamesTest, withoutX_theDefaultLayoutVariablesName) {
  EnvScope display("DISPLAY", nullptr);
  {
    EnvScope layout("XKB_DEFAULT_LAYOUT", "de");
    auto names = CreateLayoutKeyNames();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->KeyName(0x15, false), "Z");
    EXPECT_EQ(names->KeyName(0x2C, false), "Y");
  }
  EnvScope layout("XKB_DEFAULT_LAYOUT", nullptr);
  EXPECT_EQ(CreateLayoutKeyNames(), nullptr) << "no layout is known";
}

}  // namespace
}  // namespace qv

// The plain X11 adapter against Xvfb, whose pointer is given the two libinput properties that
// the driver would create.

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Status) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/x11_pointer_devices.h"
#include "platform/linux/x11_pointer_settings.h"
#include "profiles/pointer_settings.h"
#include "support/fake_pointer_backend.h"
#include "support/needs.h"

namespace qv::linux_pointer {
namespace {

// Xvfb on a display it picks itself; -noreset keeps the test's properties when the last
// client leaves.
class Xvfb {
 public:
  // Forks and execs Xvfb, which writes its display number and a newline to the pipe through
  // -displayfd. If pipe or exec fails, nothing is read, `display_` stays empty and the fixture
  // skips.
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
             "0", "640x480x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Closing the parent's copy of the write end lets read return 0 once Xvfb exits or fails to
    // start.
    close(fds[1]);
    char buffer[16] = {};
    std::size_t used = 0;
    // Reads until a newline, EOF or 15 bytes. One byte is always left as the zero terminator for
    // atoi.
    while (used < sizeof buffer - 1) {
      const ssize_t n = read(fds[0], buffer + used, sizeof buffer - 1 - used);
      if (n <= 0 || std::memchr(buffer, '\n', used + static_cast<std::size_t>(n)) != nullptr) {
        if (n > 0) used += static_cast<std::size_t>(n);
        break;
      }
      used += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    // A reply such as "99\n" becomes ":99"; atoi stops at the newline.
    if (used > 0 && buffer[0] >= '0' && buffer[0] <= '9')
      display_ = ":" + std::to_string(std::atoi(buffer));
  }
  ~Xvfb() {
    if (pid_ > 0) {
      // Terminates, then reaps the child so no zombie is left.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  [[nodiscard]] const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The test's own connection: creates and reads the driver's properties.
class XTestClient {
 public:
  // XOpenDisplay gives null on failure, which Open reports and the fixture asserts on.
  explicit XTestClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~XTestClient() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XTestClient(const XTestClient&) = delete;
  XTestClient& operator=(const XTestClient&) = delete;

  [[nodiscard]] bool Open() const { return display_ != nullptr; }

  // The first slave pointer.
  [[nodiscard]] int Pointer() const {
    // Stops at the first slave pointer found. It gives 0 when there is none, which SetUp treats as
    // failure.
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
    int id = 0;
    for (int i = 0; i < count && id == 0; ++i) {
      if (info[i].use == XISlavePointer) id = info[i].deviceid;
    }
    XIFreeDeviceInfo(info);
    return id;
  }

  void SetSpeed(int device, float speed) {
    // The float's raw 4 bytes go out as one 32-bit item of type FLOAT. XSync makes the server hold
    // it before the adapter reads.
    unsigned char item[4];
    std::memcpy(item, &speed, 4);
    XIChangeProperty(display_, device, Intern(kAccelSpeedProperty),
                     XInternAtom(display_, "FLOAT", False), 32, XIPropModeReplace, item, 1);
    XSync(display_, False);
  }
  void SetFlags(int device, std::vector<unsigned char> flags) {
    // The flags are 8-bit items, and the vector's length sets the item count: two or three.
    XIChangeProperty(display_, device, Intern(kAccelProfileProperty), XA_INTEGER, 8,
                     XIPropModeReplace, flags.data(), static_cast<int>(flags.size()));
    XSync(display_, False);
  }
  [[nodiscard]] float Speed(int device) {
    const auto bytes = Get(device, kAccelSpeedProperty);
    // The sentinel -99 for a missing or wrong-sized property can never equal the speeds the tests
    // expect.
    float value = -99;
    if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
    return value;
  }
  [[nodiscard]] std::vector<unsigned char> Flags(int device) {
    return Get(device, kAccelProfileProperty);
  }
  // A new master device brings new slave devices: the hierarchy changes as on a plug-in.
  void AddMaster(const char* name) {
    // Adds a master with core events sent and enabled. The hierarchy change that follows is what
    // the adapter under test reacts to.
    XIAddMasterInfo add{XIAddMaster, const_cast<char*>(name), True, True};
    XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(display_, False);
  }

 private:
  ::Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // Asks for at most 16 32-bit units from offset 0. The byte count is items times format/8: three
  // 8-bit flags give 3 bytes, one 32-bit speed gives 4.
  std::vector<unsigned char> Get(int device, const char* property) {
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> out;
    if (XIGetProperty(display_, device, Intern(property), 0, 16, False, AnyPropertyType, &type,
                      &format, &count, &after, &data) == Success &&
        data != nullptr) {
      out.assign(data, data + count * static_cast<unsigned long>(format / 8));
    }
    // The buffer is freed whenever Xlib returned one, even if the call failed.
    if (data != nullptr) XFree(data);
    return out;
  }

  ::Display* display_;
};

// Unlike the KDE profile, this one sets no wheel values.
ProfileRecord FastProfile() {
  ProfileRecord p = DefaultProfile(0);
  p.SetPointerSpeed(20);
  p.SetEnhancePrecision(1);
  p.SetDoubleClickTime(830);
  return p;
}

class X11PointerTest : public ::testing::Test {
 protected:
  // Every test gets its own Xvfb, because `xvfb_` is a fixture member. SetUp gives the pointer
  // speed 0.0 and flags {0, 1} as a known starting point.
  void SetUp() override {
    if (xvfb_.Display().empty()) QV_NEEDS("Xvfb cannot be started");
    client_.emplace(xvfb_.Display());
    ASSERT_TRUE(client_->Open());
    pointer_ = client_->Pointer();
    ASSERT_NE(pointer_, 0);
    client_->SetSpeed(pointer_, 0.0f);
    client_->SetFlags(pointer_, {0, 1});
  }

  // Declared before `client_`, so the server is running before the client connects, and the
  // connection closes before the server is killed.
  Xvfb xvfb_;
  std::optional<XTestClient> client_;
  int pointer_ = 0;
};

TEST_F(X11PointerTest, apply_setsLibinputProperties_andTheSecondApplyWritesNothing) {
  auto adapter = CreateX11PointerSettings(xvfb_.Display().c_str(), false);
  ASSERT_NE(adapter, nullptr);
  qv::testing::CountingPointerBackend counting(*adapter);
  const PointerApplyOutcome first = ApplyPointerSettings(FastProfile(), counting);
  EXPECT_EQ(first.acceleration, PointerStep::Set);
  EXPECT_EQ(first.speed, PointerStep::Set);
  EXPECT_EQ(first.doubleClickTime, PointerStep::Skipped);  // X has no such setting
  EXPECT_EQ(first.wheel, PointerStep::Skipped);
  // Speed 20 with enhanced precision comes out as speed 1.0 and flags {1, 0}.
  EXPECT_FLOAT_EQ(client_->Speed(pointer_), 1.0f);
  EXPECT_EQ(client_->Flags(pointer_), (std::vector<unsigned char>{1, 0}));

  (void)ApplyPointerSettings(FastProfile(), counting);
  // A second apply with the same profile adds no sets beyond the first apply's two.
  EXPECT_EQ(counting.sets, 2);
}

TEST_F(X11PointerTest, driverWithCustomProfile_keepsThreeFlags) {
  client_->SetFlags(pointer_, {1, 0, 0});
  auto adapter = CreateX11PointerSettings(xvfb_.Display().c_str(), false);
  ASSERT_NE(adapter, nullptr);
  // With a three-flag property, switching acceleration off must keep three flags.
  EXPECT_TRUE(adapter->SetAcceleration({0, 0, 0}));
  EXPECT_EQ(client_->Flags(pointer_), (std::vector<unsigned char>{0, 1, 0}));
  EXPECT_EQ(adapter->GetAcceleration().value.acceleration, 0);
}

TEST_F(X11PointerTest, addedDevice_getsTheDesktopsValuesAgain) {
  // The adapter is created with the second argument true, and this test expects it to re-apply the
  // desktop's values once the device list changes.
  auto adapter = CreateX11PointerSettings(xvfb_.Display().c_str(), true);
  ASSERT_NE(adapter, nullptr);
  (void)ApplyPointerSettings(FastProfile(), *adapter);
  ASSERT_FLOAT_EQ(client_->Speed(pointer_), 1.0f);
  // The driver's defaults, as after a re-plug or a resume; then the device list changes.
  client_->SetSpeed(pointer_, 0.0f);
  client_->SetFlags(pointer_, {0, 1});
  client_->AddMaster("qv217r test");
  // Polls every 10 ms for up to 5 s, because the re-apply happens asynchronously after the
  // hierarchy event.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (client_->Speed(pointer_) != 1.0f && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FLOAT_EQ(client_->Speed(pointer_), 1.0f);
  EXPECT_EQ(client_->Flags(pointer_), (std::vector<unsigned char>{1, 0}));
}

TEST(X11Pointer, noServer_isNoAdapter) {
  // A display number with no server behind it must give no adapter rather than an unusable one.
  EXPECT_EQ(CreateX11PointerSettings(":987654", false), nullptr);
}

}  // namespace
}  // namespace qv::linux_pointer

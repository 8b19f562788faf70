#pragma once
// A stand-in for KWin's input devices and a listener for KGlobalSettings' notifyChange, on a
// connection and thread of their own, so that the adapter's blocking calls are answered.

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::linux_pointer::testing {

struct FakeInputDevice {
  std::string sysName;
  bool pointer = true;
  bool touchpad = false;
  double pointerAcceleration = 0.0;
  bool profileFlat = false;
  int writes = 0;
};

class FakeKwin {
 public:
  explicit FakeKwin(std::vector<FakeInputDevice> devices);
  ~FakeKwin();
  FakeKwin(const FakeKwin&) = delete;
  FakeKwin& operator=(const FakeKwin&) = delete;

  // False when the session bus could not be reached or the name taken.
  [[nodiscard]] bool Ready() const { return ready_; }
  [[nodiscard]] FakeInputDevice Device(const std::string& sysName) const;
  // The (type, category) arguments of every notifyChange seen so far.
  [[nodiscard]] std::vector<std::pair<int, int>> Notifications() const;
  // Waits until at least `count` notifications arrived, at most two seconds.
  bool WaitForNotifications(std::size_t count) const;

 private:
  struct Registration {
    FakeKwin* owner;
    std::size_t device;  // index, or npos for the manager
  };

  void Run(std::atomic<int>& started);
  void Register(GDBusConnection* connection);
  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* name, GError**, gpointer data);
  static gboolean SetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* name, GVariant* value, GError**, gpointer data);
  static void OnNotify(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data);

  mutable std::mutex mutex_;
  std::vector<FakeInputDevice> devices_;
  std::vector<std::pair<int, int>> notifications_;
  std::vector<Registration> registrations_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool ready_ = false;
  std::thread thread_;
};

}  // namespace qv::linux_pointer::testing

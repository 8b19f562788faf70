#pragma once
// Marks a call into a HID controller's listener; devices retired meanwhile are released when
// the outermost call returns, so that no listener is left holding a destroyed device. Shared by
// the platforms' HID controllers.

#include <memory>
#include <vector>

namespace qv {

template <class Retired>
class ListenerCallScope {
 public:
  ListenerCallScope(int& depth, std::vector<std::shared_ptr<Retired>>& retired)
      : depth_(depth), retired_(retired) {
    ++depth_;
  }
  ~ListenerCallScope() {
    if (--depth_ == 0) retired_.clear();
  }
  ListenerCallScope(const ListenerCallScope&) = delete;
  ListenerCallScope& operator=(const ListenerCallScope&) = delete;

 private:
  int& depth_;
  std::vector<std::shared_ptr<Retired>>& retired_;
};

}  // namespace qv

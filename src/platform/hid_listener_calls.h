#pragma once
// The HID controllers' retire rule. A device handed to the listener may go (unplugged and
// checked in) while a call into the listener is still on the stack, even one that pumps
// events; it is then kept until the outermost call returns, so that no caller is left holding
// a destroyed device. Outside any call it goes at once.

#include <algorithm>
#include <memory>
#include <vector>

namespace qv {

class HidListenerCalls {
 public:
  // Marks one call into the listener (or a wait that may reach it) while it lives.
  class Scope {
   public:
    explicit Scope(HidListenerCalls& calls) : calls_(calls) { ++calls_.depth_; }
    ~Scope() { calls_.Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    HidListenerCalls& calls_;
  };

  HidListenerCalls() = default;
  HidListenerCalls(const HidListenerCalls&) = delete;
  HidListenerCalls& operator=(const HidListenerCalls&) = delete;

  // Takes entry out of listed and releases it once no call is under way. False when it was
  // not listed.
  template <class Entry>
  bool Retire(std::vector<std::shared_ptr<Entry>>& listed, const Entry& entry) {
    const auto it = std::find_if(listed.begin(), listed.end(),
                                 [&](const auto& candidate) { return candidate.get() == &entry; });
    if (it == listed.end()) return false;
    std::shared_ptr<void> kept = std::move(*it);
    listed.erase(it);
    Keep(std::move(kept));
    return true;
  }

  [[nodiscard]] bool InCall() const { return depth_ > 0; }

 private:
  void Keep(std::shared_ptr<void> entry);
  void Leave();

  int depth_ = 0;
  std::vector<std::shared_ptr<void>> retired_;
};

}  // namespace qv

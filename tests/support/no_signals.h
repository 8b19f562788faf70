#pragma once
// Process signals for tests that never send one: nothing is watched.

#include <functional>
#include <memory>

#include "platform/process_signals.h"

namespace qv::test {

class NoSignals final : public ProcessSignals {
 public:
  std::unique_ptr<SignalWatch> Watch(ProcessSignal, EventLoop&, std::function<void()>) override {
    return nullptr;
  }
};

}  // namespace qv::test

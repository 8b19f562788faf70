#pragma once
// The signals a user sends a running program, delivered on the event loop's thread like any
// other event, so that a handler may do whatever the loop's thread may do.

#include <functional>
#include <memory>

#include "platform/event_loop.h"

namespace qv {

enum class ProcessSignal {
  Interrupt,  // Ctrl+C, or a polite request to end
  User,       // the user's own signal, for trying things out
};

// Handlers run while the watch lives; the signal's default action returns with its end.
class SignalWatch {
 public:
  virtual ~SignalWatch() = default;
};

class ProcessSignals {
 public:
  virtual ~ProcessSignals() = default;

  // Runs `handler` on the loop's thread after each arrival of the signal. nullptr when the
  // signal cannot be watched.
  [[nodiscard]] virtual std::unique_ptr<SignalWatch> Watch(ProcessSignal signal, EventLoop& loop,
                                                           std::function<void()> handler) = 0;
};

}  // namespace qv

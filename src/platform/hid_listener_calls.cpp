#include "platform/hid_listener_calls.h"

#include <utility>

namespace qv {

void HidListenerCalls::Keep(std::shared_ptr<void> entry) {
  retired_.push_back(std::move(entry));
  if (depth_ > 0) return;
  const auto released = std::exchange(retired_, {});
}

void HidListenerCalls::Leave() {
  if (--depth_ > 0) return;
  // Taken out first: an entry's destructor may retire or call again.
  const auto released = std::exchange(retired_, {});
}

}  // namespace qv

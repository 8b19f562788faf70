#pragma once
// The key events of a button's action as (KeyIndex, press) pairs, for comparing with a table.

#include <utility>
#include <vector>

#include "profiles/profile_record.h"

namespace qv::test {

using ActionEvents = std::vector<std::pair<int, bool>>;

inline ActionEvents EventsOf(const ButtonAction& action) {
  const ActionBlock block = action.Action();
  ActionEvents events;
  for (int i = 0; i < block.UsedEventCount(); ++i) {
    events.emplace_back(block.Event(i), block.IsPress(i));
  }
  return events;
}

}  // namespace qv::test

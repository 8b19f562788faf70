#pragma once
// The platform's side of the accessible objects, as a record: the tree it was handed and the
// changes it was told of.

#include <utility>
#include <vector>

#include "platform/accessibility.h"

namespace qv::test {

class FakeAccessibilityBridge final : public AccessibilityBridge {
 public:
  void SetTree(AccessibleTree* t) override { tree = t; }
  void Notify(AccessibleChange change, int index) override { events.emplace_back(change, index); }

  [[nodiscard]] bool Told(AccessibleChange change) const {
    for (const auto& [c, i] : events) {
      if (c == change) return true;
    }
    return false;
  }

  AccessibleTree* tree = nullptr;
  std::vector<std::pair<AccessibleChange, int>> events;
};

}  // namespace qv::test

/*
 * Stands in for the platform focus source. A test calls Focus to build a ForegroundProgram from a
 * pid and executable and hand it straight to the handler last set. Paths resolve to themselves.
 */
#pragma once
// A desktop whose focus the test moves by hand.

#include <functional>
#include <string>

#include "platform/focus_source.h"

namespace qv::test {

class FakeFocusSource final : public FocusSource {
 public:
  std::string_view Name() const override { return "fake"; }
  void SetFocusHandler(std::function<void(const ForegroundProgram&)> handler) override {
    handler_ = std::move(handler);
  }
  std::string ResolvePath(const std::string& path) const override { return path; }
  // With no handler set yet, the call does nothing.
  void Focus(int pid, const std::string& executable) const {
    ForegroundProgram p;
    p.pid = pid;
    p.executable = executable;
    if (handler_) handler_(p);
  }

 private:
  std::function<void(const ForegroundProgram&)> handler_;
};

}  // namespace qv::test

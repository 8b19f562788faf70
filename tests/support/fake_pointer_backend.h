/*
 * Two pointer settings backends for tests. FakePointerBackend returns the readings held in its
 * public fields, appends a text line for every set call to sets, and answers each set with
 * setResult, so a test scripts both readings and failures. CountingPointerBackend forwards every
 * call to the backend it wraps and adds one to sets for each set call.
 */
#pragma once
// A pointer settings backend with scripted readings that records every set call, and a
// wrapper that counts the set calls reaching a real adapter.

#include <string>
#include <vector>

#include "platform/pointer_settings_backend.h"

namespace qv::testing {

class FakePointerBackend : public PointerSettingsBackend {
 public:
  PointerReading<MouseAcceleration> acceleration =
      PointerReading<MouseAcceleration>::Of({6, 10, 1});
  PointerReading<int> speed = PointerReading<int>::Of(10);
  PointerReading<int> doubleClickTime = PointerReading<int>::Of(500);
  PointerReading<int> wheelLines = PointerReading<int>::Of(3);
  // Every set call returns this one flag, so a single change makes all four kinds of set fail.
  bool setResult = true;
  // "acceleration 6 10 1", "speed 20", "double-click 830", "wheel -1", in call order.
  std::vector<std::string> sets;

  std::string_view Name() const override { return "fake"; }
  PointerReading<MouseAcceleration> GetAcceleration() override { return acceleration; }
  bool SetAcceleration(const MouseAcceleration& v) override {
    sets.push_back("acceleration " + std::to_string(v.threshold1) + " " +
                   std::to_string(v.threshold2) + " " + std::to_string(v.acceleration));
    return setResult;
  }
  PointerReading<int> GetSpeed() override { return speed; }
  bool SetSpeed(int v) override { return Record("speed", v); }
  PointerReading<int> GetDoubleClickTime() override { return doubleClickTime; }
  bool SetDoubleClickTime(int v) override { return Record("double-click", v); }
  PointerReading<int> GetWheelLines() override { return wheelLines; }
  bool SetWheelLines(int v) override { return Record("wheel", v); }

 private:
  // Shared by the three int setters to produce entries such as "speed 20".
  bool Record(const char* what, int v) {
    sets.push_back(std::string(what) + " " + std::to_string(v));
    return setResult;
  }
};

class CountingPointerBackend : public PointerSettingsBackend {
 public:
  // Only a reference is held, so inner must outlive this wrapper.
  explicit CountingPointerBackend(PointerSettingsBackend& inner) : inner_(inner) {}
  int sets = 0;

  std::string_view Name() const override { return inner_.Name(); }
  PointerReading<MouseAcceleration> GetAcceleration() override { return inner_.GetAcceleration(); }
  bool SetAcceleration(const MouseAcceleration& v) override {
    // The count goes up before forwarding, so a set the inner backend refuses still counts.
    ++sets;
    return inner_.SetAcceleration(v);
  }
  PointerReading<int> GetSpeed() override { return inner_.GetSpeed(); }
  bool SetSpeed(int v) override {
    ++sets;
    return inner_.SetSpeed(v);
  }
  PointerReading<int> GetDoubleClickTime() override { return inner_.GetDoubleClickTime(); }
  bool SetDoubleClickTime(int v) override {
    ++sets;
    return inner_.SetDoubleClickTime(v);
  }
  PointerReading<int> GetWheelLines() override { return inner_.GetWheelLines(); }
  bool SetWheelLines(int v) override {
    ++sets;
    return inner_.SetWheelLines(v);
  }
  // Flush passes through uncounted, as do Name and the getters.
  void Flush() override { inner_.Flush(); }

 private:
  PointerSettingsBackend& inner_;
};

}  // namespace qv::testing

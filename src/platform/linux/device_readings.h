#pragma once
// One reading from the values of several devices: the first device's value, marked mixed when
// another device holds a different one. Devices that could not be read are left out.

#include <optional>
#include <vector>

#include "platform/pointer_settings_backend.h"

namespace qv::linux_pointer {

template <class T>
[[nodiscard]] PointerReading<T> ReadingOfDevices(const std::vector<std::optional<T>>& values) {
  if (values.empty()) return PointerReading<T>::NotAvailable();
  std::optional<T> first;
  bool mixed = false;
  for (const std::optional<T>& v : values) {
    if (!v) continue;
    if (!first) {
      first = v;
    } else if (!(*v == *first)) {
      mixed = true;
    }
  }
  if (!first) return PointerReading<T>::Failed();
  return PointerReading<T>::Of(*first, mixed);
}

}  // namespace qv::linux_pointer

/*
 * Compares hidraw node names naturally: runs of digits compare by their numeric value, without any
 * conversion that could overflow, and all other characters compare by char value.
 */
#include "platform/linux/node_source.h"

#include <cctype>

namespace qv::linux_hid {

namespace {
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

bool NodeOrderLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ei = i;
      std::size_t ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Compare the numbers without converting: leading zeros aside, longer is larger.
      std::size_t si = i;
      std::size_t sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Take hidraw2 and hidraw10: the digit runs have lengths 1 and 2, so hidraw2 sorts first.
      // "07" and "7" compare equal, and the scan continues past them.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int cmp = a.compare(si, ei - si, b, sj, ej - sj);
      if (cmp != 0) return cmp < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // When one name is a prefix of the other, the shorter one sorts first; equal names give false.
  return a.size() - i < b.size() - j;
}

}  // namespace qv::linux_hid

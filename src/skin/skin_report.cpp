/*
 * Reads a skin description and turns it into a text report. Each problem the reader found becomes
 * a line of errors. When a skin came out, each control becomes a tab-separated line of its name,
 * two rectangles, slants and BackColor.
 */
#include "skin/skin_report.h"

#include <cstdio>
#include <vector>

#include "skin/skin_file.h"

namespace qv {
namespace {

std::string Rect(const PixelRect& r) {
  return std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right) +
         ' ' + std::to_string(r.bottom);
}

// Prints the low byte first and then the next two, each as two lowercase hex digits; six
// characters and the terminator fit in buf.
std::string Hex(Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                static_cast<unsigned>(c >> 8 & 0xFF), static_cast<unsigned>(c >> 16 & 0xFF));
  return buf;
}

}  // namespace

SkinReport CheckSkin(const std::filesystem::path& folder, std::string_view file) {
  SkinReport report;
  std::vector<SkinProblem> problems;
  const auto skin = ReadSkinDescription(folder, file, &problems);
  for (const SkinProblem& p : problems) report.errors += p.text + '\n';
  // Problems are reported even when no skin was read; created then stays false and out stays
  // empty.
  if (!skin) return report;
  report.created = true;
  for (const TSkinButton& c : skin->controls) {
    report.out += c.Name + '\t' + Rect(c.BaseRect) + '\t' + Rect(c.TextRect) + '\t' +
                  std::to_string(c.SlantX) + ' ' + std::to_string(c.SlantY) + '\t' +
                  Hex(c.BackColor) + '\n';
  }
  return report;
}

}  // namespace qv

/*
 * Reads a skin description INI file into a SkinDescription. It takes the five image names from
 * SCREEN and one SkinEntry for each BUTTONPOS value that parses, in the order IniFile::Keys gives
 * them. Find and Count look entries up by name, and PaintedRows turns one entry into the
 * rectangles its pixels cover.
 */
#include "skins/skin_description.h"

#include <cmath>
#include <cstdio>

#include "base/ini_file.h"

namespace qv::test {

// Returns the first match, so a later duplicate name is seen only through Count.
const SkinEntry* SkinDescription::Find(const std::string& name) const {
  for (const SkinEntry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

int SkinDescription::Count(const std::string& name) const {
  int n = 0;
  for (const SkinEntry& e : entries) n += e.name == name ? 1 : 0;
  return n;
}

namespace {

std::optional<SkinEntry> ParseEntry(const std::string& value) {
  char name[260] = {};
  // sscanf stops at the first field it cannot read, and fields it never reached keep these
  // defaults; a bare name,x,y,w,h therefore gets slant 0 and -1 for the last two fields.
  int f[8] = {0, 0, 0, 0, 0, 0, -1, -1};
  std::sscanf(value.c_str(), "%259[^,],%d,%d,%d,%d,%d,%d,%d,%d", name, &f[0], &f[1], &f[2], &f[3],
              &f[4], &f[5], &f[6], &f[7]);
  // A missing name or a width or height of zero or less drops the entry.
  if (name[0] == '\0' || f[2] <= 0 || f[3] <= 0) return std::nullopt;
  SkinEntry e{.name = name, .rect = QRect(f[0], f[1], f[2], f[3]), .slantX = 0, .textRect = {}};
  // The fifth field is a slant only when both of the last two are negative. For example,
  // "Ok,10,20,30,40,5" gives slantX 5, while "Ok,10,20,30,40,5,6,7,8" gives textRect (5,6,7,8).
  if (f[6] < 0 && f[7] < 0) {
    e.slantX = f[4];
  } else {
    e.textRect = QRect(f[4], f[5], std::max(f[6], 0), std::max(f[7], 0));
  }
  return e;
}

}  // namespace

std::optional<SkinDescription> ReadSkinDescription(const std::string& path) {
  const std::optional<IniFile> ini = IniFile::Load(path);
  if (!ini || !ini->HasSection("SCREEN")) return std::nullopt;
  SkinDescription d;
  d.normal = ini->GetString("SCREEN", "Normal", "");
  d.over = ini->GetString("SCREEN", "Over", "");
  d.down = ini->GetString("SCREEN", "Down", "");
  d.disable = ini->GetString("SCREEN", "Disable", "");
  d.mask = ini->GetString("SCREEN", "Mask", "");
  for (const std::string& key : ini->Keys("BUTTONPOS")) {
    if (auto entry = ParseEntry(ini->GetString("BUTTONPOS", key, ""))) {
      d.entries.push_back(*entry);
    }
  }
  return d;
}

std::vector<QRect> PaintedRows(const SkinEntry& e) {
  const QRect& r = e.rect;
  if (e.slantX == 0) return {r};
  std::vector<QRect> rows;
  const int bottom = r.top() + r.height();
  // Example: rect left 10, top 0, height 4 and slantX 4 give f = 1. Row 0 starts at trunc(4 + 0.5
  // + 10) = 14 and row 3 at trunc(1 + 0.5 + 10) = 11, so the top row is shifted most.
  const float f = static_cast<float>(e.slantX) / static_cast<float>(r.height());
  for (int y = r.top(); y < bottom; ++y) {
    const int x0 = static_cast<int>(
        std::trunc(static_cast<float>(bottom - y) * f + 0.5f + static_cast<float>(r.left())));
    rows.emplace_back(x0, y, r.width(), 1);
  }
  return rows;
}

}  // namespace qv::test

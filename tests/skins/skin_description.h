#pragma once
// A description file of the skin folder, read as the windows read it: the images of "SCREEN"
// and the controls of "BUTTONPOS" with the entry pattern name,x,y,w,h[,a,b[,tx,ty]].

#include <QRect>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

struct SkinEntry {
  std::string name;
  QRect rect;
  int slantX = 0;
  QRect textRect;  // null unless the entry gives one
};

struct SkinDescription {
  std::string normal, over, down, disable, mask;
  std::vector<SkinEntry> entries;

  [[nodiscard]] const SkinEntry* Find(const std::string& name) const;
  [[nodiscard]] int Count(const std::string& name) const;
};

// nullopt when the file is missing or unreadable. Entries the engine would skip are skipped.
[[nodiscard]] std::optional<SkinDescription> ReadSkinDescription(const std::string& path);

// Every pixel a control paints: its rectangle, each row shifted by the slant as the engine
// copies it.
[[nodiscard]] std::vector<QRect> PaintedRows(const SkinEntry& entry);

}  // namespace qv::test

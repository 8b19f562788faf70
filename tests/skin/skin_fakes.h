#pragma once
// A small skin folder builder for the tests of the skin and of what is drawn with it; the fakes
// of the ports around a skin come with it.

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/bmp_writer.h"
#include "support/fake_gui_ports.h"
#include "support/temp_folder.h"

namespace qv::test {

// A temporary skin folder that removes itself.
class SkinFolder {
 public:
  [[nodiscard]] const std::filesystem::path& Path() const { return folder_.Path(); }
  void Write(const std::string& name, const std::string& text) const { folder_.Write(name, text); }
  void WriteBmp(const std::string& name, const BmpImage& image,
                const BmpOptions& options = {}) const;
  // The eight thumbs: W x H pictures of `colour` on a key-coloured border pixel.
  void WriteThumbs(int w, int h, std::uint32_t colour, std::uint32_t key) const;

 private:
  TempFolder folder_{"qv-skin"};
};

}  // namespace qv::test

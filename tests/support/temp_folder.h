#pragma once
// A fresh folder of its own under the system's temporary folder, removed with everything in it
// when the helper goes. The folder is created under a random name, so tests running side by
// side, in one process or several, never share one.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::test {

class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "qv");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const {
    return path_ / name;
  }
  // Writes a file below the folder, making the folders on its way.
  void Write(const std::filesystem::path& name, std::string_view bytes) const;
  [[nodiscard]] std::string Read(const std::filesystem::path& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace qv::test

#pragma once
// A private scratch folder for fuzz targets whose parser reads files: each input is written
// to disk and read back the way the program reads it. On /dev/shm where there is one, so that
// the writes and syncs cost little.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace qv::test {

inline const std::filesystem::path& FuzzScratch() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    auto path = base / ("qv217r-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path, ec);
    return path;
  }();
  return folder;
}

// Empties the folder (or makes it) below the scratch folder.
inline std::filesystem::path FreshFolder(std::string_view name) {
  const auto folder = FuzzScratch() / name;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  return folder;
}

inline void WriteFuzzFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The part of `rest` before the first NUL byte; `rest` keeps what follows it.
inline std::string_view TakePart(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

}  // namespace qv::test

/*
 * Claims a folder by drawing random 64-bit names until create_directory makes a new one, and
 * removes its whole tree on destruction. Write and Read take names relative to that folder.
 */
#include "support/temp_folder.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qv::test {

TempFolder::TempFolder(std::string_view prefix) {
  // Creating the folder is the claim: a name another test took already fails and is drawn
  // again, on every platform.
  static std::random_device seed;
  // These are shared by every TempFolder in the process, and the mutex serializes the draws across
  // threads.
  static std::mt19937_64 draw(seed());
  static std::mutex drawing;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t number = 0;
    {
      std::lock_guard lock(drawing);
      number = draw();
    }
    // Sixteen hex digits plus the terminating NUL.
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(number));
    const std::filesystem::path candidate = base / (std::string(prefix) + "-" + suffix);
    std::error_code ec;
    // A false result with no error means the name was taken, so another is drawn.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    // A real error is thrown at once rather than retried.
    if (ec) throw std::system_error(ec, "create folder " + candidate.string());
  }
  throw std::runtime_error("no free temporary folder name in " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::filesystem::path& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  // This overload throws if the folders cannot be made.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A missing file yields an empty string.
std::string TempFolder::Read(const std::filesystem::path& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv::test

#pragma once
// The tool's output on Windows: to a console as UTF-16 (WriteConsoleW), whatever the console's
// code page, so that names outside ASCII are shown as they are; redirected to a file or a pipe
// as the UTF-8 bytes themselves.

#include <cstddef>
#include <streambuf>
#include <string>

namespace qv::win32 {

// How many leading bytes of `bytes` end on a whole UTF-8 sequence: the rest waits for the
// next write, so that a character is never split between two console writes.
[[nodiscard]] std::size_t WholeUtf8Prefix(const std::string& bytes);

class ConsoleStreamBuf final : public std::streambuf {
 public:
  // `handle` is a standard handle (GetStdHandle), not owned.
  explicit ConsoleStreamBuf(void* handle);
  ~ConsoleStreamBuf() override;
  ConsoleStreamBuf(const ConsoleStreamBuf&) = delete;
  ConsoleStreamBuf& operator=(const ConsoleStreamBuf&) = delete;

  [[nodiscard]] bool IsConsole() const { return console_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  void Flush(bool all);

  void* handle_;
  bool console_ = false;
  std::string pending_;
};

}  // namespace qv::win32

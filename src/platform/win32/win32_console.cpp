/*
 * Buffers the tool's narrow output and writes it as UTF-16 to a console, or as raw bytes to a file
 * or pipe. overflow and xsputn collect bytes in pending_ and flush on a newline or once
 * kPendingLimit is reached. sync flushes on request, and the destructor flushes everything. For a
 * console, a partial UTF-8 sequence at the end is kept for the next flush.
 */
#include "platform/win32/win32_console.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

// Past this the text goes out without waiting for a flush.
constexpr std::size_t kPendingLimit = 4096;

}  // namespace

// "a" followed by E2 82 finds lead E2 at index 1, which needs 3 bytes; 1+3 > 3, so it returns 1. A
// whole E2 82 AC returns 3. An invalid lead byte counts as length 1.
std::size_t WholeUtf8Prefix(const std::string& bytes) {
  // Back over at most three continuation bytes to the lead byte of the last sequence.
  std::size_t lead = bytes.size();
  for (int back = 0; back < 4 && lead > 0; ++back) {
    --lead;
    const auto byte = static_cast<unsigned char>(bytes[lead]);
    if ((byte & 0xC0) != 0x80) {
      const std::size_t length = byte < 0x80             ? 1
                                 : (byte & 0xE0) == 0xC0 ? 2
                                 : (byte & 0xF0) == 0xE0 ? 3
                                 : (byte & 0xF8) == 0xF0 ? 4
                                                         : 1;
      return lead + length <= bytes.size() ? bytes.size() : lead;
    }
  }
  // Only continuation bytes: nothing to wait for that could complete them.
  return bytes.size();
}

ConsoleStreamBuf::ConsoleStreamBuf(void* handle) : handle_(handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on console handles, so output redirected to a file or pipe leaves
  // console_ false.
  console_ = handle != nullptr && handle != INVALID_HANDLE_VALUE &&
             GetConsoleMode(static_cast<HANDLE>(handle), &mode) != FALSE;
}

ConsoleStreamBuf::~ConsoleStreamBuf() {
  Flush(true);
}

ConsoleStreamBuf::int_type ConsoleStreamBuf::overflow(int_type ch) {
  // EOF is a flush-free no-op that reports success.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  pending_.push_back(traits_type::to_char_type(ch));
  if (pending_.size() >= kPendingLimit || ch == '\n') Flush(false);
  return ch;
}

std::streamsize ConsoleStreamBuf::xsputn(const char* data, std::streamsize count) {
  pending_.append(data, static_cast<std::size_t>(count));
  if (pending_.size() >= kPendingLimit || pending_.find('\n') != std::string::npos) Flush(false);
  return count;
}

int ConsoleStreamBuf::sync() {
  Flush(false);
  return 0;
}

void ConsoleStreamBuf::Flush(bool all) {
  if (pending_.empty() || handle_ == nullptr) return;
  HANDLE handle = static_cast<HANDLE>(handle_);
  // Files and pipes get every byte as it is, with no holdback of partial sequences.
  if (!console_) {
    DWORD written = 0;
    (void)WriteFile(handle, pending_.data(), static_cast<DWORD>(pending_.size()), &written,
                    nullptr);
    pending_.clear();
    return;
  }
  // The destructor passes all, so a trailing partial sequence is still written rather than lost.
  const std::size_t whole = all ? pending_.size() : WholeUtf8Prefix(pending_);
  const std::wstring wide = WideFromUtf8(pending_.substr(0, whole));
  DWORD written = 0;
  (void)WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  // Only the converted bytes are removed; an incomplete tail waits for the next write.
  pending_.erase(0, whole);
}

}  // namespace qv::win32

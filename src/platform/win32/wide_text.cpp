/*
 * Converts text between UTF-8 and UTF-16 with the two-call pattern of the Win32 conversion
 * functions: first ask for the length, then fill a buffer of exactly that length. The readers for
 * the command line, environment variables and system error messages all get wide text from the
 * system and pass it through Utf8FromWide, so callers only ever see UTF-8.
 */
#include "platform/win32/wide_text.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <shellapi.h>

namespace qv::win32 {

std::wstring WideFromUtf8(std::string_view text) {
  // Empty input returns early because a source length of zero is an error for the conversion call,
  // not an empty result.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Without a buffer the call returns the number of UTF-16 units needed. The length is passed
  // explicitly, so no terminator is counted or written. A failed call gives 0 and so an empty
  // string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (argv == nullptr) return args;
  // Starts at 1 to skip argv[0], the program name. The array is one block from the system, freed
  // with LocalFree once every argument is copied.
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(argv[i]));
  LocalFree(argv);
  return args;
}

std::string EnvironmentVariable(const wchar_t* name) {
  // Without a buffer the call returns the size needed including the terminating null, so 0 means
  // the variable is missing.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
  // The second call returns the characters written without the null. For "abc" the first call
  // gives 4 and this one gives 3. A result of size or more means the value grew between the calls,
  // and it is dropped.
  if (written == 0 || written >= size) return {};
  value.resize(written);
  return Utf8FromWide(value);
}

std::string ErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the pointer argument, hence the cast of &buffer and the LocalFree below.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  // System messages end in a line break, which is trimmed here along with trailing spaces.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // A code the system has no words for falls back to its number, such as "error 1234".
  if (text.empty()) return "error " + std::to_string(error);
  return Utf8FromWide(text);
}

}  // namespace qv::win32

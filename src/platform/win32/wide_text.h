#pragma once
// UTF-8, the system's own text, to and from the UTF-16 of the wide Win32 calls.

#include <string>
#include <string_view>
#include <vector>

namespace qv::win32 {

// Invalid sequences become U+FFFD, as Windows converts them.
[[nodiscard]] std::wstring WideFromUtf8(std::string_view text);
[[nodiscard]] std::string Utf8FromWide(std::wstring_view text);

// The process's command line after the program name, in UTF-8: main()'s narrow argv is in the
// ANSI code page and loses every character outside it.
[[nodiscard]] std::vector<std::string> CommandLineArguments();

// An environment variable in UTF-8; empty when unset.
[[nodiscard]] std::string EnvironmentVariable(const wchar_t* name);

// The system's words for an error code ("Access is denied."), without the line break.
[[nodiscard]] std::string ErrorText(unsigned long error);

}  // namespace qv::win32

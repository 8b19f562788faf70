/*
 * Fills one OPENFILENAMEW from the port's options and shows the open or save dialog with it,
 * giving the chosen path as UTF-8, or nothing when the user cancels or the call fails. DialogState
 * holds the buffers the structure points into, so it must live until the dialog call returns. The
 * file also turns the port's '|'-separated filters into the null-separated list Windows reads, and
 * hands only http, https and mailto addresses to the shell.
 */
#include "platform/win32/win32_dialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <vector>

#include "base/utf8_path.h"
#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

constexpr DWORD kPathUnits = 32768;  // the longest path Windows takes

struct DialogState {
  std::vector<wchar_t> file;
  std::wstring filter;
  std::wstring folder;
  std::wstring extension;
  OPENFILENAMEW ofn{};
};

void Prepare(DialogState& state, const FileDialogOptions& options, void* owner) {
  state.file.assign(kPathUnits, L'\0');
  const std::filesystem::path initial = PathFromUtf8(options.initialFile);
  // An initial file with a folder is split into its name and the starting folder; a bare name
  // keeps initialFolder as the start.
  std::wstring name = initial.has_parent_path() ? initial.filename().wstring() : initial.wstring();
  // Cut short if needed so the buffer always keeps at least one terminating null.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kPathUnits - 1), state.file.begin());
  state.folder = initial.has_parent_path() ? initial.parent_path().wstring()
                                           : WideFromUtf8(options.initialFolder);
  state.filter = DialogFilter(options);
  // Without its dot, as lpstrDefExt wants it.
  state.extension = WideFromUtf8(options.defaultExtension);
  if (!state.extension.empty() && state.extension.front() == L'.') state.extension.erase(0, 1);
  OPENFILENAMEW& ofn = state.ofn;
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = static_cast<HWND>(owner);
  ofn.lpstrFilter = state.filter.empty() ? nullptr : state.filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = state.file.data();
  ofn.nMaxFile = kPathUnits;
  ofn.lpstrInitialDir = state.folder.empty() ? nullptr : state.folder.c_str();
  ofn.lpstrDefExt = state.extension.empty() ? nullptr : state.extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
}

std::string Chosen(const DialogState& state) {
  // The buffer holds a single null-terminated path, since multiple selection is not asked for.
  return Utf8FromWide(state.file.data());
}

}  // namespace

void Win32MessageBox::Show(const std::string& text) {
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"", MB_OK | MB_TASKMODAL);
}

std::wstring DialogFilter(const FileDialogOptions& options) {
  if (options.filter.empty()) return {};
  std::wstring filter = WideFromUtf8(options.filter);
  if (options.executablesInFirstFilter) {
    // The first pair's patterns end at its second '|' (or the end).
    const auto first = filter.find(L'|');
    if (first != std::wstring::npos) {
      const auto end = filter.find(L'|', first + 1);
      // Example: "Images|*.png|All|*.*" becomes "Images|*.png;*.exe;*.com;*.bat;*.cmd|All|*.*".
      filter.insert(end == std::wstring::npos ? filter.size() : end, L";*.exe;*.com;*.bat;*.cmd");
    }
  }
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  // One null ends the last string and the second ends the list.
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}

std::optional<std::string> Win32FileDialogs::ChooseOpen(const FileDialogOptions& options) {
  DialogState state;
  Prepare(state, options, owner_);
  state.ofn.Flags |= OFN_FILEMUSTEXIST;
  // Zero both on cancel and on error; either gives nullopt.
  if (!GetOpenFileNameW(&state.ofn)) return std::nullopt;
  return Chosen(state);
}

std::optional<std::string> Win32FileDialogs::ChooseSave(const FileDialogOptions& options) {
  DialogState state;
  Prepare(state, options, owner_);
  state.ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameW(&state.ofn)) return std::nullopt;
  return Chosen(state);
}

bool IsWebAddress(const std::string& address) {
  constexpr std::array<std::string_view, 3> kSchemes{"http://", "https://", "mailto:"};
  std::string lower = address.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
    return lower.starts_with(scheme) && address.size() > scheme.size();
  });
}

bool Win32Shell::OpenAddress(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", WideFromUtf8(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW gives a value above 32 on success and an error code at or below it otherwise.
  return result > 32;
}

}  // namespace qv::win32

// The tray icon's balloon: what the adapter asks of the shell, seen by a recorder that this
// program's import of Shell_NotifyIconW is pointed at (the shell's own answer still counts).

#include <windows.h>
// The port's LoadImage, not the Windows macro of that name.
#undef LoadImage

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_tray_icon.h"
#include "support/needs.h"

namespace qv::win32 {
namespace {

using NotifyFn = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);

struct NotifyCall {
  DWORD message = 0;
  UINT flags = 0;
  DWORD infoFlags = 0;
  std::wstring title;
  std::wstring text;
  BOOL result = FALSE;
};

NotifyFn realNotify = nullptr;
std::vector<NotifyCall> calls;

BOOL WINAPI RecordingNotify(DWORD message, PNOTIFYICONDATAW data) {
  const BOOL result = realNotify(message, data);
  calls.push_back(
      {message, data->uFlags, data->dwInfoFlags, data->szInfoTitle, data->szInfo, result});
  return result;
}

// Points this program's import of shell32's Shell_NotifyIconW at `replacement` and returns
// what it pointed at; null when the program imports no such function.
NotifyFn RedirectNotify(NotifyFn replacement) {
  auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
  for (; module->Name != 0; ++module) {
    if (_stricmp(reinterpret_cast<const char*>(base + module->Name), "shell32.dll") != 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "Shell_NotifyIconW") != 0)
        continue;
      DWORD protection = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      const auto previous = reinterpret_cast<NotifyFn>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return previous;
    }
  }
  return nullptr;
}

TEST(Win32TrayBalloon, NotificationIsOneInfoModifyOfTheShownIcon) {
  Win32EventLoop loop;
  Win32TrayIcon tray;
  if (!tray.HostAvailable()) QV_NEEDS("a tray host on this desktop");
  realNotify = RedirectNotify(RecordingNotify);
  ASSERT_NE(realNotify, nullptr) << "the program does not import Shell_NotifyIconW";

  tray.ShowNotification("Battery low", "not shown");  // no icon yet: nothing to point at
  EXPECT_TRUE(calls.empty());
  tray.SetHint("qv217r test");
  tray.SetVisible(true);
  ASSERT_TRUE(tray.Visible());
  calls.clear();

  const std::string advice = "The mouse's battery is at about 10 %. Please charge it soon.";
  tray.ShowNotification("Battery low", advice);
  tray.ShowNotification("Battery low", std::string(300, 'x'));  // longer than a balloon holds
  (void)RedirectNotify(realNotify);

  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(calls[0].flags, static_cast<UINT>(NIF_INFO)) << "the hint and icon stay as they are";
  EXPECT_EQ(calls[0].infoFlags, static_cast<DWORD>(NIIF_WARNING));
  EXPECT_EQ(calls[0].title, L"Battery low");
  EXPECT_EQ(calls[0].text, std::wstring(advice.begin(), advice.end()));
  EXPECT_TRUE(calls[0].result) << "the shell refused the balloon";
  EXPECT_EQ(calls[1].text, std::wstring(255, L'x'));
}

}  // namespace
}  // namespace qv::win32

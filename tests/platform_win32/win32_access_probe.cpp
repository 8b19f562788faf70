// An MSAA client from outside the program, as a screen reader is: finds a top-level window by
// its title, reads its client's accessible children through AccessibleObjectFromWindow and
// prints one line per child ("role<TAB>name", the role as MSAA's number, then "<TAB>value"
// where the child has one, and a last line "focus<TAB>name" for the control with the keyboard
// focus), then works the children named on the command line, in order:
// NAME does its default action, NAME=VALUE sets its value.
// Usage: win32_access_probe.exe WINDOW_TITLE [NAME | NAME=VALUE ...]
// Exit status: 0 done, 2 no window, 3 no accessible object, 4 a named child not found or its
// action refused.

#include <windows.h>
// After windows.h, which it needs.
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

struct Child {
  long id = 0;
  long role = 0;
  std::wstring name;
  std::wstring value;
};

std::vector<Child> Children(IAccessible* acc) {
  std::vector<Child> out;
  long count = 0;
  if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return out;
  std::vector<VARIANT> ids(static_cast<std::size_t>(count));
  long got = 0;
  if (FAILED(AccessibleChildren(acc, 0, count, ids.data(), &got))) return out;
  for (long i = 0; i < got; ++i) {
    VARIANT& id = ids[static_cast<std::size_t>(i)];
    if (id.vt != VT_I4) {
      VariantClear(&id);
      continue;
    }
    Child c;
    c.id = id.lVal;
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(acc->get_accRole(id, &role)) && role.vt == VT_I4) c.role = role.lVal;
    BSTR name = nullptr;
    if (SUCCEEDED(acc->get_accName(id, &name)) && name != nullptr) {
      c.name.assign(name, SysStringLen(name));
      SysFreeString(name);
    }
    BSTR value = nullptr;
    if (acc->get_accValue(id, &value) == S_OK && value != nullptr) {
      c.value.assign(value, SysStringLen(value));
      SysFreeString(value);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_access_probe WINDOW_TITLE [NAME | NAME=VALUE ...]\n");
    return 1;
  }
  HWND hwnd = FindWindowW(nullptr, argv[1]);
  if (hwnd == nullptr) return 2;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  IAccessible* acc = nullptr;
  const HRESULT hr =
      AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&acc));
  if (FAILED(hr) || acc == nullptr) {
    std::fprintf(stderr, "AccessibleObjectFromWindow: 0x%08lx\n", static_cast<unsigned long>(hr));
    return 3;
  }
  const std::vector<Child> children = Children(acc);
  for (const Child& c : children) {
    std::printf("%ld\t%s%s%s\n", c.role, qv::win32::Utf8FromWide(c.name).c_str(),
                c.value.empty() ? "" : "\t", qv::win32::Utf8FromWide(c.value).c_str());
  }
  // The control with the keyboard focus, where one has it.
  VARIANT focus;
  VariantInit(&focus);
  if (acc->get_accFocus(&focus) == S_OK && focus.vt == VT_I4) {
    for (const Child& c : children) {
      if (c.id == focus.lVal) std::printf("focus\t%s\n", qv::win32::Utf8FromWide(c.name).c_str());
    }
  }
  int status = 0;
  for (int a = 2; a < argc && status == 0; ++a) {
    status = 4;
    const std::wstring request = argv[a];
    const std::size_t equals = request.find(L'=');
    const std::wstring name = request.substr(0, equals);
    for (const Child& c : children) {
      if (c.name != name) continue;
      VARIANT id;
      VariantInit(&id);
      id.vt = VT_I4;
      id.lVal = c.id;
      if (equals == std::wstring::npos) {
        if (SUCCEEDED(acc->accDoDefaultAction(id))) status = 0;
      } else {
        BSTR value = SysAllocString(request.c_str() + equals + 1);
        if (SUCCEEDED(acc->put_accValue(id, value))) status = 0;
        SysFreeString(value);
      }
      break;
    }
    if (status != 0) {
      std::fprintf(stderr, "refused or not found: %s\n", qv::win32::Utf8FromWide(argv[a]).c_str());
    }
    // The program does the action from its own loop: let it before the next one.
    Sleep(500);
  }
  acc->Release();
  CoUninitialize();
  return status;
}

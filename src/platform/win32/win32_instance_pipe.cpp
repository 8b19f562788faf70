#include "platform/win32/win32_instance_pipe.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>

#include "platform/instance_wire.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

// The user SID of a process's token, as bytes; empty when it cannot be read.
std::vector<std::uint8_t> ProcessUserSid(HANDLE process) {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) return {};
  const UniqueHandle token(opened);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  std::vector<std::uint8_t> sid;
  if (size > 0 && GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const std::uint8_t*>(user);
    sid.assign(bytes, bytes + GetLengthSid(user));
  }
  return sid;
}

std::wstring OwnSidText() {
  std::vector<std::uint8_t> sid = ProcessUserSid(GetCurrentProcess());
  if (sid.empty()) return L"nouser";
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid.data(), &text)) return L"nouser";
  std::wstring result = text;
  LocalFree(text);
  return result;
}

// Whether the pipe's server is this user's process that owns the application's window.
bool PipeServedBy(HANDLE pipe, const std::wstring& windowClass, const std::wstring& caption) {
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe, &server) || server == 0) return false;
  HWND window = FindWindowW(windowClass.c_str(), caption.c_str());
  DWORD owner = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &owner) == 0) return false;
  return owner == server && PipePeerIsSameUser(pipe, true);
}

}  // namespace

UniqueHandle MakePipeInstance(const std::wstring& name, bool first) {
  // Generic access for this user alone, protected from inherited entries.
  const std::wstring sddl = L"D:P(A;;GA;;;" + OwnSidText() + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return {};
  }
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof(security);
  security.lpSecurityDescriptor = descriptor;
  UniqueHandle pipe(CreateNamedPipeW(
      name.c_str(),
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0u),
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &security));
  const DWORD error = GetLastError();
  LocalFree(descriptor);
  // Where FILE_FLAG_FIRST_PIPE_INSTANCE is not enforced (Wine), a first instance that is not
  // the only one joined another program's pipe.
  DWORD instances = 0;
  if (first && pipe.Valid() &&
      (!GetNamedPipeHandleStateW(pipe.Get(), nullptr, &instances, nullptr, nullptr, nullptr, 0) ||
       instances != 1)) {
    pipe.Reset();
    SetLastError(ERROR_ACCESS_DENIED);
    return pipe;
  }
  SetLastError(error);
  return pipe;
}

bool PipeTransfer(void* handle, void* data, unsigned long size, bool write, int timeoutMs) {
  HANDLE pipe = static_cast<HANDLE>(handle);
  const UniqueHandle done = MakeEvent(true);
  if (!done.Valid()) return false;
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.Get();
  const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ReadFile(pipe, data, size, nullptr, &overlapped);
  bool ok = started != FALSE || GetLastError() == ERROR_IO_PENDING;
  if (ok &&
      WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
    CancelIo(pipe);
    ok = false;
  }
  DWORD moved = 0;
  ok = GetOverlappedResult(pipe, &overlapped, &moved, TRUE) != FALSE && ok && moved == size;
  return ok;
}

std::wstring InstancePipeName(const std::string& name) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + WideFromUtf8(name) + L"-" + std::to_wstring(session) + L"-" +
         OwnSidText();
}

bool PipePeerIsSameUser(void* pipe, bool peerIsServer) {
  ULONG pid = 0;
  const BOOL known = peerIsServer ? GetNamedPipeServerProcessId(static_cast<HANDLE>(pipe), &pid)
                                  : GetNamedPipeClientProcessId(static_cast<HANDLE>(pipe), &pid);
  if (!known || pid == 0) return false;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.Valid()) return false;
  const std::vector<std::uint8_t> peer = ProcessUserSid(process.Get());
  return !peer.empty() && peer == ProcessUserSid(GetCurrentProcess());
}

std::optional<InstanceReply> HandToRunningApp(const std::string& name,
                                              const std::wstring& windowClass,
                                              const std::wstring& caption,
                                              const InstanceMessage& request, int timeoutMs) {
  const std::wstring pipeName = InstancePipeName(name);
  // The server may learn who asks, never act as the tool's user.
  const auto open = [&pipeName] {
    return UniqueHandle(CreateFileW(
        pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  };
  // Busy: every instance has a client. The waiters all wake when one listens again and only
  // one gets it, so the others wait again, up to the timeout.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  UniqueHandle opened = open();
  while (!opened.Valid() && GetLastError() == ERROR_PIPE_BUSY) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline || !WaitNamedPipeW(pipeName.c_str(), static_cast<DWORD>(std::max<ULONGLONG>(
                                                                 deadline - now, 1)))) {
      break;
    }
    opened = open();
  }
  if (!opened.Valid()) return std::nullopt;
  HANDLE pipe = opened.Get();
  // A pipe of that name that another program made is not our application: nothing is sent to
  // it, and the tool does not work beside an application that may be running.
  if (!PipeServedBy(pipe, windowClass, caption)) {
    return InstanceReply{.status = 1,
                         .text =
                             "the request pipe of qv217r-config is held by another program; "
                             "nothing was done"};
  }
  const InstanceReply failed{.status = 1, .text = "qv217r-config did not answer"};
  auto wire = instance_wire::EncodeAny(request);
  if (!wire ||
      !PipeTransfer(pipe, wire->data(), static_cast<DWORD>(wire->size()), true, timeoutMs)) {
    return failed;
  }
  const auto reply = instance_wire::ReadReply([pipe, timeoutMs](std::span<std::uint8_t> out) {
    return PipeTransfer(pipe, out.data(), static_cast<DWORD>(out.size()), false, timeoutMs);
  });
  return reply ? *reply : failed;
}

}  // namespace qv::win32

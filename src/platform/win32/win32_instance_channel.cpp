#include "platform/win32/win32_instance_channel.h"

#include <windows.h>

#include "platform/instance_wire.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_instance_pipe.h"
#include "platform/win32/win32_window.h"

namespace qv::win32 {
namespace {

constexpr UINT kMessages[] = {static_cast<UINT>(kInstanceMessageClose),
                              static_cast<UINT>(kInstanceMessageShow)};

bool IsInstanceMessage(unsigned message) {
  return message == kMessages[0] || message == kMessages[1];
}

constexpr int kRequestReadMs = 5000;

// The loop's answer to one request, shared with the pipe's thread.
struct PendingAnswer {
  InstanceReply reply{.status = 1, .text = "qv217r-config refused the request"};
  UniqueHandle done = MakeEvent(true);
};

}  // namespace

Win32InstanceChannel::Win32InstanceChannel(EventLoop& loop, InstanceIdentity identity,
                                           InstanceTags own)
    : loop_(loop), identity_(std::move(identity)), own_(own) {}

Win32InstanceChannel::~Win32InstanceChannel() {
  Release();
}

InstanceClaim Win32InstanceChannel::TryBecomePrimary() {
  // Asked again by the same copy (start-up checks twice): it still holds the instance.
  if (semaphore_.Valid()) return InstanceClaim::Primary;
  // Local\: one copy per user session, as the semaphore's plain name is on a desktop.
  const std::wstring name = L"Local\\" + identity_.semaphore;
  UniqueHandle semaphore(CreateSemaphoreW(nullptr, 1, 1, name.c_str()));
  if (!semaphore.Valid()) {
    return GetLastError() == ERROR_ACCESS_DENIED ? InstanceClaim::OtherRunning
                                                 : InstanceClaim::Unavailable;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) return InstanceClaim::OtherRunning;
  semaphore_ = std::move(semaphore);
  return InstanceClaim::Primary;
}

void Win32InstanceChannel::AllowMessages(bool allow) {
  // Looked up at run time: the call exists from Windows 7 on.
  using FilterEx = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto filter = reinterpret_cast<FilterEx>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
  if (filter == nullptr || window_ == nullptr) return;
  for (UINT message : kMessages) {
    filter(static_cast<HWND>(window_->Handle()), message, allow ? MSGFLT_ALLOW : MSGFLT_RESET,
           nullptr);
  }
}

bool Win32InstanceChannel::Listen() {
  if (window_ == nullptr) return false;
  window_->SetMessageHook([this](const WindowMessage& m, std::intptr_t& result) {
    if (!IsInstanceMessage(m.message)) return false;
    const InstanceTags tags{.tag16 = static_cast<std::uint16_t>(m.wParam),
                            .tag32 = static_cast<std::uint32_t>(m.lParam)};
    // Others pass on to the default handling untouched.
    if (m.wParam > 0xFFFF || tags != own_ || !handler_) return false;
    auto handler = handler_;
    handler(InstanceMessage{.number = static_cast<int>(m.message), .tags = tags, .argument = 0});
    result = 0;
    return true;
  });
  AllowMessages(true);
  listening_ = true;
  if (identity_.pipe.empty() || stopEvent_.Valid()) return true;
  // Made here, so a tool started right after finds it.
  UniqueHandle first = MakePipeInstance(InstancePipeName(identity_.pipe), true);
  if (!first.Valid()) {
    if (log_) {
      log_(
          "the request pipe's name is taken by another program: requests of qv217r-ctl are "
          "not taken, and the tool refuses to work beside this program");
    }
    return false;
  }
  stopEvent_ = MakeEvent(true);
  if (!stopEvent_.Valid()) return false;
  // The guard is copied here, on the loop's thread, which alone resets it.
  server_ = std::thread([this, pipe = first.Release(), alive = std::weak_ptr<bool>(alive_)] {
    ServePipe(pipe, alive);
  });
  return true;
}

bool Win32InstanceChannel::Connect(void* pipe, void* connectDone) {
  ResetEvent(connectDone);
  OVERLAPPED overlapped{};
  overlapped.hEvent = connectDone;
  if (ConnectNamedPipe(pipe, &overlapped) != FALSE) return true;
  const DWORD error = GetLastError();
  // A client that came before the call is connected already.
  if (error == ERROR_PIPE_CONNECTED) return true;
  if (error != ERROR_IO_PENDING) return false;
  const HANDLE waits[] = {connectDone, stopEvent_.Get()};
  const bool stopping = WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0;
  if (stopping) CancelIo(pipe);
  DWORD unused = 0;
  return GetOverlappedResult(pipe, &overlapped, &unused, TRUE) != FALSE && !stopping;
}

void Win32InstanceChannel::ServePipe(void* first, const std::weak_ptr<bool>& alive) {
  const std::wstring name = InstancePipeName(identity_.pipe);
  UniqueHandle listening(first);
  const UniqueHandle connectDone = MakeEvent(true);
  if (!connectDone.Valid()) return;
  while (listening.Valid() && WaitForSingleObject(stopEvent_.Get(), 0) == WAIT_TIMEOUT) {
    if (!Connect(listening.Get(), connectDone.Get())) {
      // Stopped; or a client that left before it was taken, after which the instance listens
      // again.
      if (DisconnectNamedPipe(listening.Get()) == FALSE) return;
      continue;
    }
    // The next instance listens before this client is answered: a tool never finds the name
    // without one, and a second tool waits its turn.
    UniqueHandle next = MakePipeInstance(name, false);
    Answer(listening.Get(), alive);
    DisconnectNamedPipe(listening.Get());
    listening = std::move(next);
  }
}

void Win32InstanceChannel::Answer(void* pipe, const std::weak_ptr<bool>& alive) {
  // Another user's program gets no answer, not even a refusal.
  if (!PipePeerIsSameUser(pipe, false)) return;
  const auto read = instance_wire::ReadMessage([pipe](std::span<std::uint8_t> out) {
    return PipeTransfer(pipe, out.data(), static_cast<DWORD>(out.size()), false, kRequestReadMs);
  });
  // Only requests come on the pipe; a second start posts its messages to the window.
  if (!read || !instance_wire::IsRequest(read->number)) return;
  const InstanceMessage& request = *read;
  auto pending = std::make_shared<PendingAnswer>();
  if (!pending->done.Valid()) return;
  if (request.tags == own_) {
    loop_.Post([this, pending, request, alive] {
      if (alive.lock() && requests_) pending->reply = requests_(request);
      SetEvent(pending->done.Get());
    });
    const HANDLE waits[] = {pending->done.Get(), stopEvent_.Get()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return;
  }
  std::vector<std::uint8_t> reply = instance_wire::EncodeReply(pending->reply);
  (void)PipeTransfer(pipe, reply.data(), static_cast<DWORD>(reply.size()), true, kRequestReadMs);
  FlushFileBuffers(static_cast<HANDLE>(pipe));
}

void Win32InstanceChannel::SetMessageHandler(std::function<void(const InstanceMessage&)> handler) {
  handler_ = std::move(handler);
}

void Win32InstanceChannel::SetRequestHandler(
    std::function<InstanceReply(const InstanceMessage&)> handler) {
  requests_ = std::move(handler);
}

bool Win32InstanceChannel::Send(int number, std::uint16_t tag16, std::uint32_t tag32) {
  HWND target = FindWindowW(identity_.windowClass.c_str(), identity_.caption.c_str());
  if (target == nullptr) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  // The starting copy has the foreground the user gave it; the running one may take it over to
  // show its window, which Windows would refuse it otherwise.
  if (pid != 0) AllowSetForegroundWindow(pid);
  if (!PostMessageW(target, static_cast<UINT>(number), tag16, static_cast<LPARAM>(tag32))) {
    return false;
  }
  primaryPid_ = pid;
  return true;
}

bool Win32InstanceChannel::WaitForPrimaryExit(int timeoutMs) {
  if (primaryPid_ == 0) return false;
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, primaryPid_));
  if (!process.Valid()) return true;  // already gone
  return WaitForSingleObject(process.Get(), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

bool Win32InstanceChannel::TerminatePrimary() {
  if (primaryPid_ == 0) return false;
  const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, primaryPid_));
  return process.Valid() && TerminateProcess(process.Get(), 1) != FALSE;
}

void Win32InstanceChannel::Release() {
  if (stopEvent_.Valid()) {
    SetEvent(stopEvent_.Get());
    if (server_.joinable()) server_.join();
    stopEvent_.Reset();
  }
  // After the pipe's thread ended: a request still queued on the loop finds nobody to answer.
  alive_ = std::make_shared<bool>(true);
  if (listening_) {
    AllowMessages(false);
    if (window_ != nullptr) window_->SetMessageHook({});
    listening_ = false;
  }
  semaphore_.Reset();
}

}  // namespace qv::win32

#pragma once
// The command-line tool's requests to the running application on Windows: a named pipe per
// user and session, whose two ends each check that the other runs as the same user (the token's
// SID). The bytes are those of the Unix socket (platform/instance_wire.h).

#include <optional>
#include <string>

#include "platform/instance_channel.h"
#include "platform/win32/unique_handle.h"

namespace qv::win32 {

// \\.\pipe\<name>-<session>-<user SID>: pipe names are machine-wide.
[[nodiscard]] std::wstring InstancePipeName(const std::string& name);

// One listening instance of the pipe, open to this user only (its DACL), for overlapped I/O.
// The first one is made with FILE_FLAG_FIRST_PIPE_INSTANCE, so a name another program made
// first is refused (empty, with ERROR_ACCESS_DENIED) instead of shared.
[[nodiscard]] UniqueHandle MakePipeInstance(const std::wstring& name, bool first);

// Waits for an overlapped transfer of exactly `size` bytes on a pipe opened for overlapped
// I/O, up to `timeoutMs`.
[[nodiscard]] bool PipeTransfer(void* pipe /* HANDLE */, void* data, unsigned long size, bool write,
                                int timeoutMs);

// Whether the process at the other end of the pipe runs as this process's user.
[[nodiscard]] bool PipePeerIsSameUser(void* pipe /* HANDLE */, bool peerIsServer);

// The tool's end: the running application's answer, or none when no pipe of that name exists
// (the tool then works alone). The pipe must be served by the process that owns the running
// application's window (`windowClass`, `caption`); a pipe held by any other program gets no
// request and the answer is a refusal that says so, since the application may run beside it.
// An application that took the request but did not answer in time gives a failure, not none:
// it may have acted on it.
[[nodiscard]] std::optional<InstanceReply> HandToRunningApp(const std::string& name,
                                                            const std::wstring& windowClass,
                                                            const std::wstring& caption,
                                                            const InstanceMessage& request,
                                                            int timeoutMs);

}  // namespace qv::win32

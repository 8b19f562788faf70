// Another program that holds the name of the application's request pipe before the application
// starts, as any program of the user could: it makes a pipe of that name, prints "holding" and
// keeps it until it is ended.

#include <windows.h>

#include <cstdio>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_instance_pipe.h"
#include "shell/startup.h"

int main() {
  const qv::win32::UniqueHandle pipe(
      CreateNamedPipeW(qv::win32::InstancePipeName(qv::kInstanceName).c_str(), PIPE_ACCESS_DUPLEX,
                       PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr));
  if (!pipe.Valid()) {
    std::printf("cannot make the pipe: error %lu\n", GetLastError());
    return 1;
  }
  std::printf("holding\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}

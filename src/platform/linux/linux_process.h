#pragma once
// What a Linux process knows about itself: the folder of its executable, and the signals sent
// to it.

#include <filesystem>
#include <memory>

#include "platform/process_signals.h"

namespace qv::linux_os {

// The folder of the running executable; the folder of argv0 when /proc is not mounted.
[[nodiscard]] std::filesystem::path ExecutableFolder(const char* argv0);

// This process's id.
[[nodiscard]] int ProcessId();

// Pictures of a megabyte or more come and go (a skin's state pictures are decoded whole and
// cut down at once): blocks from 128 KiB up are given back to the system when freed instead of
// staying in the heap, which the allocator would otherwise do after the first such block.
void ReturnLargeBlocksWhenFreed();

// A handler writes a byte into a pipe (all a signal handler may safely do); a thread waits on
// the pipe and posts the watcher's handler to its loop. One watch per signal at a time.
class LinuxProcessSignals final : public ProcessSignals {
 public:
  [[nodiscard]] std::unique_ptr<SignalWatch> Watch(ProcessSignal signal, EventLoop& loop,
                                                   std::function<void()> handler) override;
};

}  // namespace qv::linux_os

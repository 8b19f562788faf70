#pragma once
// A HID stack that replays recorded answers: the interfaces SetupAPI lists, what hid.dll
// tells of each, the reports a checked-out recorded reads, the answers to its writes, and
// the arrival and removal notifications, sent to the controller's window as the system sends
// them. The test keeps the RecordedHidSystem; the controller owns the stack made from it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_hid_stack.h"

namespace qv::win32::test {

using Bytes = std::vector<std::uint8_t>;

struct RecordedInterface {
  std::wstring path;
  std::optional<HidInterfaceAnswers> answers;  // nullopt: the recorded cannot be queried
  bool opens = true;                           // false: held elsewhere
};

struct RecordedWrite {
  Bytes bytes;
  std::thread::id thread;
};

class RecordedHidSystem {
 public:
  RecordedHidSystem();
  explicit RecordedHidSystem(std::vector<RecordedInterface> present);

  [[nodiscard]] std::unique_ptr<HidStack> MakeStack();

  // The recorded is present from now on (listed and answering); Announce tells the controller.
  void Plug(RecordedInterface recorded);
  void Remove(const std::wstring& path);
  // WM_DEVICECHANGE to the watching window, the path spelled as given.
  void AnnounceArrival(const std::wstring& path);
  void AnnounceRemoval(const std::wstring& path);

  // Reads of the recorded's open channel: a report, or the recorded failing under the reader.
  void Feed(const std::wstring& path, Bytes report);
  void FailReads(const std::wstring& path);

  // Writes return this many bytes (nullopt: the write fails); the whole report by default.
  void AnswerWrites(std::optional<std::size_t> written);
  void AnswerWholeReports();
  // Writes wait until released or stopped; a held write not released within kHoldLimit gives
  // up and is counted.
  void HoldWrites();
  void ReleaseWrites();
  static constexpr std::chrono::seconds kHoldLimit{10};

  [[nodiscard]] std::vector<RecordedWrite> Writes() const;
  [[nodiscard]] int OpenChannels() const;
  [[nodiscard]] int HeldWritesGivenUp() const;
  [[nodiscard]] bool Watching() const;

 private:
  struct State;
  class Stack;
  class Channel;
  std::shared_ptr<State> state_;
};

// Windows' structures as a recording holds them.
[[nodiscard]] HidInterfaceAnswers Answers(USHORT vendor, USHORT product, USHORT usagePage,
                                          USHORT usage, USHORT inputLength, USHORT outputLength,
                                          std::vector<UCHAR> reportIds = {});

}  // namespace qv::win32::test

/*
 * Lets Windows tests script HID devices. One shared State, guarded by one mutex and one condition
 * variable, is held by the RecordedHidSystem, every Stack it makes and every Channel those open.
 * Tests plug or remove interfaces, feed reports, fail reads, and hold or shape writes through the
 * system. The code under test enumerates, queries and opens interfaces through a Stack, then reads
 * and writes through Channels that block on the condition variable until fed, failed, released or
 * stopped. Device-change messages are sent synchronously to the window the Stack was told to
 * watch.
 */
#include "recorded_hid_stack.h"

#include <algorithm>

// After the records' windows.h.
#include <dbt.h>

namespace qv::win32::test {

// All fields are read and written under the mutex. The condition variable is notified on Feed,
// FailReads, ReleaseWrites and Stop.
struct RecordedHidSystem::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<RecordedInterface> present;
  // Set by Watch and cleared when a Stack is destroyed; Watching reports whether it is non-null.
  HWND window = nullptr;
  // Per open channel: the reports waiting and whether reads fail.
  std::map<std::wstring, std::deque<Bytes>> reports;
  std::map<std::wstring, bool> failing;
  // Counts live Channel objects: their constructor adds one and their destructor takes it back.
  int openChannels = 0;
  // Returned by Write only while answerWholeReport is false. Here nullopt makes every write fail.
  std::optional<std::size_t> writeAnswer;
  bool answerWholeReport = true;
  bool holdWrites = false;
  // Held writes that hit kHoldLimit before being released or stopped.
  int heldGivenUp = 0;
  // Every write a channel accepted before it was stopped, with the calling thread, including
  // writes later given up.
  std::vector<RecordedWrite> writes;
};

class RecordedHidSystem::Channel final : public HidChannel {
 public:
  Channel(std::shared_ptr<State> state, std::wstring path)
      : state_(std::move(state)), path_(std::move(path)) {
    std::lock_guard lock(state_->mutex);
    ++state_->openChannels;
  }
  ~Channel() override {
    std::lock_guard lock(state_->mutex);
    --state_->openChannels;
  }

  // Blocks until the channel is stopped, its path is failing or a report is queued. Stop wins over
  // failure, and failure wins over queued reports. A report longer than the buffer is cut: a
  // 64-byte report read into an 8-byte buffer copies 8 bytes, returns size 8 and drops the rest.
  HidReadResult Read(std::span<std::uint8_t> buffer) override {
    std::unique_lock lock(state_->mutex);
    // operator[] creates an empty queue for a path that has none yet.
    auto& queue = state_->reports[path_];
    state_->changed.wait(lock,
                         [&] { return stopped_ || state_->failing[path_] || !queue.empty(); });
    if (stopped_) return {.status = HidReadStatus::Stopped};
    if (state_->failing[path_]) return {.status = HidReadStatus::Failed};
    const Bytes report = std::move(queue.front());
    queue.pop_front();
    const std::size_t size = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), size, buffer.begin());
    return {.status = HidReadStatus::Report, .size = size};
  }

  std::optional<std::size_t> Write(std::span<const std::uint8_t> report) override {
    std::unique_lock lock(state_->mutex);
    if (stopped_) return std::nullopt;
    state_->writes.push_back({Bytes(report.begin(), report.end()), std::this_thread::get_id()});
    // The write is logged before the hold. It then waits at most kHoldLimit for ReleaseWrites or
    // Stop, and a timeout counts as given up and fails the write.
    if (state_->holdWrites && !state_->changed.wait_for(lock, kHoldLimit, [&] {
          return stopped_ || !state_->holdWrites;
        })) {
      ++state_->heldGivenUp;
      return std::nullopt;
    }
    // A Stop that arrives during the hold fails the write, though it stays in the log.
    if (stopped_) return std::nullopt;
    if (state_->answerWholeReport) return report.size();
    return state_->writeAnswer;
  }

  // Only this channel is marked stopped. notify_all still wakes waiters on every channel, and they
  // go back to sleep if their own condition is unmet.
  void Stop() override {
    std::lock_guard lock(state_->mutex);
    stopped_ = true;
    state_->changed.notify_all();
  }

 private:
  std::shared_ptr<State> state_;
  std::wstring path_;
  bool stopped_ = false;  // under the state's mutex
};

class RecordedHidSystem::Stack final : public HidStack {
 public:
  explicit Stack(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // After this, Watching turns false.
  ~Stack() override {
    std::lock_guard lock(state_->mutex);
    state_->window = nullptr;
  }

  bool Watch(HWND window) override {
    std::lock_guard lock(state_->mutex);
    state_->window = window;
    return true;
  }
  // Paths come back in the order the interfaces were plugged.
  std::vector<std::wstring> InterfacePaths() override {
    std::lock_guard lock(state_->mutex);
    std::vector<std::wstring> paths;
    for (const auto& recorded : state_->present) paths.push_back(recorded.path);
    return paths;
  }
  std::optional<HidInterfaceAnswers> Query(const std::wstring& path) override {
    std::lock_guard lock(state_->mutex);
    const RecordedInterface* found = Find(path);
    // An interface that isn't plugged gives nullopt.
    return found != nullptr ? found->answers : std::nullopt;
  }
  // Refuses interfaces that aren't plugged or are marked as not opening. Each open starts with an
  // empty queue and reads not failing, so reports fed before the open are discarded.
  std::unique_ptr<HidChannel> Open(const std::wstring& path) override {
    {
      std::lock_guard lock(state_->mutex);
      const RecordedInterface* found = Find(path);
      if (found == nullptr || !found->opens) return nullptr;
      state_->reports[path].clear();
      state_->failing[path] = false;
    }
    // Built after the lock is released because the Channel constructor takes the same
    // non-recursive mutex itself.
    return std::make_unique<Channel>(state_, path);
  }

 private:
  // The caller must hold the mutex. The pointer is only good while it does, since Plug can
  // reallocate the vector.
  const RecordedInterface* Find(const std::wstring& path) const {
    for (const auto& recorded : state_->present) {
      if (recorded.path == path) return &recorded;
    }
    return nullptr;
  }
  std::shared_ptr<State> state_;
};

RecordedHidSystem::RecordedHidSystem() : state_(std::make_shared<State>()) {}

// Delegates so the shared State exists before the interfaces are moved into it.
RecordedHidSystem::RecordedHidSystem(std::vector<RecordedInterface> present) : RecordedHidSystem() {
  state_->present = std::move(present);
}

// Every stack made here shares one State, so all see the same devices.
std::unique_ptr<HidStack> RecordedHidSystem::MakeStack() {
  return std::make_unique<Stack>(state_);
}

// Only changes what enumeration and Open see. No message is sent until AnnounceArrival.
void RecordedHidSystem::Plug(RecordedInterface recorded) {
  std::lock_guard lock(state_->mutex);
  state_->present.push_back(std::move(recorded));
}

// Channels already open on the path keep working.
void RecordedHidSystem::Remove(const std::wstring& path) {
  std::lock_guard lock(state_->mutex);
  std::erase_if(state_->present, [&](const auto& recorded) { return recorded.path == path; });
}

namespace {

void SendDeviceChange(HWND window, WPARAM event, const std::wstring& path) {
  // The name runs on past the structure's end, as the system sends it.
  std::vector<std::uint8_t> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) +
                                   path.size() * sizeof(wchar_t));
  auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
  broadcast->dbcc_size = static_cast<DWORD>(buffer.size());
  broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  std::copy(path.begin(), path.end(), broadcast->dbcc_name);
  // SendMessageW returns only after the window procedure has handled the message.
  SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast));
}

}  // namespace

void RecordedHidSystem::AnnounceArrival(const std::wstring& path) {
  // Leaves the interface list alone; tests pair this with Plug.
  SendDeviceChange(state_->window, DBT_DEVICEARRIVAL, path);
}

void RecordedHidSystem::AnnounceRemoval(const std::wstring& path) {
  // Leaves the interface list alone; tests pair this with Remove.
  SendDeviceChange(state_->window, DBT_DEVICEREMOVECOMPLETE, path);
}

// Queues even for a path that isn't open; a later Open clears the queue.
void RecordedHidSystem::Feed(const std::wstring& path, Bytes report) {
  std::lock_guard lock(state_->mutex);
  state_->reports[path].push_back(std::move(report));
  state_->changed.notify_all();
}

// Lasts until the next Open of the path resets it.
void RecordedHidSystem::FailReads(const std::wstring& path) {
  std::lock_guard lock(state_->mutex);
  state_->failing[path] = true;
  state_->changed.notify_all();
}

// A count smaller than the report reports a short write: after AnswerWrites(3), a 65-byte write
// returns 3.
void RecordedHidSystem::AnswerWrites(std::optional<std::size_t> written) {
  std::lock_guard lock(state_->mutex);
  state_->answerWholeReport = false;
  state_->writeAnswer = written;
}

void RecordedHidSystem::AnswerWholeReports() {
  std::lock_guard lock(state_->mutex);
  state_->answerWholeReport = true;
}

// Affects writes that start after this call; ReleaseWrites wakes those already waiting.
void RecordedHidSystem::HoldWrites() {
  std::lock_guard lock(state_->mutex);
  state_->holdWrites = true;
}

void RecordedHidSystem::ReleaseWrites() {
  std::lock_guard lock(state_->mutex);
  state_->holdWrites = false;
  state_->changed.notify_all();
}

// Returns a copy taken under the lock.
std::vector<RecordedWrite> RecordedHidSystem::Writes() const {
  std::lock_guard lock(state_->mutex);
  return state_->writes;
}

int RecordedHidSystem::OpenChannels() const {
  std::lock_guard lock(state_->mutex);
  return state_->openChannels;
}

int RecordedHidSystem::HeldWritesGivenUp() const {
  std::lock_guard lock(state_->mutex);
  return state_->heldGivenUp;
}

bool RecordedHidSystem::Watching() const {
  std::lock_guard lock(state_->mutex);
  return state_->window != nullptr;
}

// Each report id adds one input value cap, and an output cap too when outputLength is above 0. For
// example, ids {1, 2} with outputLength 0 give two input caps and no output caps.
HidInterfaceAnswers Answers(USHORT vendor, USHORT product, USHORT usagePage, USHORT usage,
                            USHORT inputLength, USHORT outputLength, std::vector<UCHAR> reportIds) {
  HidInterfaceAnswers answers;
  answers.attributes.Size = sizeof(answers.attributes);
  answers.attributes.VendorID = vendor;
  answers.attributes.ProductID = product;
  answers.attributes.VersionNumber = 0x0105;
  HIDP_CAPS caps{};
  caps.UsagePage = usagePage;
  caps.Usage = usage;
  caps.InputReportByteLength = inputLength;
  caps.OutputReportByteLength = outputLength;
  answers.caps = caps;
  for (const UCHAR id : reportIds) {
    HIDP_VALUE_CAPS value{};
    value.ReportID = id;
    value.UsagePage = usagePage;
    value.NotRange.Usage = 1;
    answers.inputValueCaps.push_back(value);
    if (outputLength > 0) answers.outputValueCaps.push_back(value);
  }
  return answers;
}

}  // namespace qv::win32::test

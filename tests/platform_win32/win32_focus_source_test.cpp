// The program in the foreground: a second process's window is activated as the shell tells of
// it, and the source names that process's executable, its window class and its pid.

#include "platform/win32/win32_focus_source.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_process.h"
#include "profiles/game_match.h"

namespace qv::win32 {
namespace {

namespace fs = std::filesystem;

// Runs the loop until done() holds or `ms` have passed; false on the time-out.
bool WaitAtMost(Win32EventLoop& loop, int ms, const std::function<bool()>& done) {
  auto timer = loop.CreateTimer();
  bool expired = false;
  timer->SetHandler([&] {
    timer->Stop();
    expired = true;
  });
  timer->SetInterval(ms);
  timer->Start();
  return loop.WaitUntil([&] { return done() || expired; }) && done();
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A second program with one window, as a game would be.
class GameProcess {
 public:
  GameProcess(const fs::path& executable, bool foreground) {
    const std::wstring eventName = L"qv217r-game-ready-" + std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(++started_);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    if (ready == nullptr) return;
    std::wstring commandLine = L"\"" + executable.wstring() + L"\" " + eventName;
    if (foreground) commandLine += L" --foreground";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process_) != FALSE) {
      const std::array<HANDLE, 2> waits{ready, process_.hProcess};
      if (WaitForMultipleObjects(2, waits.data(), FALSE, 10000) == WAIT_OBJECT_0) {
        EnumThreadWindows(process_.dwThreadId, TakeWindow, reinterpret_cast<LPARAM>(&window_));
      }
    }
    CloseHandle(ready);
  }
  ~GameProcess() {
    if (process_.hProcess == nullptr) return;
    if (!Close()) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  [[nodiscard]] HWND Window() const { return window_; }
  [[nodiscard]] int Pid() const { return static_cast<int>(process_.dwProcessId); }

  // Closes the window, which ends the program; true once it has ended.
  bool Close() {
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
    return WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
  }

 private:
  static BOOL CALLBACK TakeWindow(HWND window, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  static inline int started_ = 0;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

class Win32FocusSourceTest : public testing::Test {
 protected:
  // The game lives on drive C: under a name of its own, as installed games do.
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("qv217r-focus-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
    game_ = folder_ / "Game.exe";
    fs::copy_file(ExecutableFolder() / "win32_game_window.exe", game_,
                  fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void SetUp() override {
    source_ =
        Win32FocusSource::Create(loop_, [this](const std::string& line) { log_.push_back(line); });
    ASSERT_NE(source_, nullptr);
    source_->SetFocusHandler([this](const ForegroundProgram& p) { reports_.push_back(p); });
    // The foreground at the start is reported first; the cases look at what comes after.
    bool drained = false;
    loop_.Post([&] { drained = true; });
    ASSERT_TRUE(loop_.WaitUntil([&] { return drained; }));
    reports_.clear();
  }

  // As the shell tells its hook windows of an activation.
  void Activate(HWND window, WPARAM code) {
    ASSERT_NE(PostMessageW(static_cast<HWND>(source_->ShellHookWindow()),
                           source_->ShellHookMessage(), code, reinterpret_cast<LPARAM>(window)),
              FALSE);
  }

  // The next report, within two seconds.
  std::optional<ForegroundProgram> NextReport() {
    if (!WaitAtMost(loop_, 2000, [&] { return !reports_.empty(); })) return std::nullopt;
    ForegroundProgram program = reports_.front();
    reports_.erase(reports_.begin());
    return program;
  }

  static std::string GamePath() { return Utf8FromWide(game_.wstring()); }

  static inline fs::path folder_;
  static inline fs::path game_;
  Win32EventLoop loop_;
  std::vector<std::string> log_;
  std::unique_ptr<Win32FocusSource> source_;
  std::vector<ForegroundProgram> reports_;
};

TEST_F(Win32FocusSourceTest, create_logsOneLineNamingTheSource) {
  ASSERT_EQ(log_.size(), 1U);
  EXPECT_NE(log_[0].find("windows-shell"), std::string::npos) << log_[0];
}

// The plain activation and the rude one (a full-screen program) name the same program.
TEST_F(Win32FocusSourceTest, activation_namesTheWindowsProcessExecutableAndClass) {
  for (const WPARAM code : {WPARAM{HSHELL_WINDOWACTIVATED}, WPARAM{HSHELL_RUDEAPPACTIVATED}}) {
    SCOPED_TRACE(code);
    GameProcess game(game_, false);
    ASSERT_NE(game.Window(), nullptr);
    Activate(game.Window(), code);
    const auto program = NextReport();
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->pid, game.Pid());
    EXPECT_TRUE(EqualsNoCase(program->executable, GamePath()))
        << program->executable << " vs " << GamePath();
    EXPECT_EQ(program->windowClass, "GameWindowClass");
    EXPECT_TRUE(program->namesIgnoreCase);
  }
}

TEST_F(Win32FocusSourceTest, activation_ofTheSameWindowAgain_isReportedOnce) {
  GameProcess game(game_, false);
  ASSERT_NE(game.Window(), nullptr);
  Activate(game.Window(), HSHELL_WINDOWACTIVATED);
  Activate(game.Window(), HSHELL_RUDEAPPACTIVATED);
  ASSERT_TRUE(NextReport().has_value());
  EXPECT_FALSE(NextReport().has_value());
}

// The window closed before it could be looked at: no program, and no game path names it.
TEST_F(Win32FocusSourceTest, activation_ofAWindowThatIsGone_namesNoProgram) {
  GameProcess game(game_, false);
  const HWND window = game.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(game.Close());
  Activate(window, HSHELL_WINDOWACTIVATED);
  const auto program = NextReport();
  ASSERT_TRUE(program.has_value());
  EXPECT_EQ(program->pid, 0);
  EXPECT_EQ(program->executable, "");
  EXPECT_EQ(program->windowClass, "");
  const std::array<std::string, 1> paths{GamePath()};
  const PathResolver resolve = [&](const std::string& p) { return source_->ResolvePath(p); };
  EXPECT_FALSE(MatchingSlot(paths, *program, resolve).has_value());
}

// A game path as a user types it: other case, other slashes; the file on disk decides.
TEST_F(Win32FocusSourceTest, activation_matchesTheGamePathWrittenInAnyCase) {
  GameProcess game(game_, false);
  ASSERT_NE(game.Window(), nullptr);
  Activate(game.Window(), HSHELL_WINDOWACTIVATED);
  const auto program = NextReport();
  ASSERT_TRUE(program.has_value());
  const PathResolver resolve = [&](const std::string& p) { return source_->ResolvePath(p); };

  std::string forwardLower = GamePath();
  for (char& c : forwardLower) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string other = Upper(GamePath());
  other.replace(other.size() - 4, 4, "2.EXE");
  const struct {
    std::string gamePath;
    std::optional<int> slot;
  } cases[] = {
      {Upper(GamePath()), 1},
      {forwardLower, 1},
      {other, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gamePath);
    const std::array<std::string, 3> paths{"", c.gamePath, GamePath() + ".old"};
    EXPECT_EQ(MatchingSlot(paths, *program, resolve), c.slot);
  }
}

TEST_F(Win32FocusSourceTest, resolvePath_givesTheFilesOwnPathOrTheOneAsked) {
  const std::string resolved = source_->ResolvePath(Upper(GamePath()));
  EXPECT_TRUE(EqualsNoCase(resolved, GamePath())) << resolved;
  EXPECT_NE(resolved.rfind("\\\\?\\", 0), 0U) << resolved;
  const std::string missing = Upper(GamePath()) + ".missing";
  EXPECT_EQ(source_->ResolvePath(missing), missing);
}

}  // namespace
}  // namespace qv::win32

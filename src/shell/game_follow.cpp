// The follow state machine: a focus change starts the settle timer, a settled wish waits for a
// running download (only the latest one is kept), and a wish the mouse already holds is dropped.

#include "shell/game_follow.h"

#include <array>

#include "base/utf16.h"
#include "profiles/game_match.h"

namespace qv {

GameFollower::GameFollower(EventLoop& loop, DeviceLink& link, ProfileState& profiles, int ownPid)
    : loop_(loop), link_(link), profiles_(profiles), ownPid_(ownPid), settle_(loop.CreateTimer()) {
  settle_->SetInterval(kSettleMs);
  settle_->SetHandler([this] { Settled(); });
}

GameFollower::~GameFollower() {
  *alive_ = false;
  SetSource(nullptr);
}

void GameFollower::SetSource(FocusSource* source) {
  if (source_ != nullptr) source_->SetFocusHandler({});
  source_ = source;
  if (source_ != nullptr) {
    source_->SetFocusHandler([this](const ForegroundProgram& p) { FocusChanged(p); });
  }
}

void GameFollower::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  settle_->Stop();
  pending_.reset();
  wanted_.reset();
  if (enabled_) {
    // The window in the foreground now counts as just focused.
    if (foreground_) FocusChanged(*foreground_);
    return;
  }
  wanted_ = profiles_.ActiveProfile();
  CarryOut();
}

std::optional<int> GameFollower::MatchFor(const ForegroundProgram& program) const {
  std::array<std::string, kProfileCount> paths;
  for (int slot = 0; slot < kProfileCount; ++slot) {
    if (const ProfileRecord* record = profiles_.Record(slot)) {
      paths[static_cast<std::size_t>(slot)] = Utf16ToUtf8(record->GamePath());
    }
  }
  const PathResolver resolve = [this](const std::string& path) {
    return source_ != nullptr ? source_->ResolvePath(path) : path;
  };
  return MatchingSlot(paths, program, resolve);
}

int GameFollower::Target(const ForegroundProgram& program) const {
  return MatchFor(program).value_or(profiles_.ActiveProfile());
}

void GameFollower::FocusChanged(const ForegroundProgram& program) {
  // The program's own windows (the main window, its dialogs and menus) are not a program in
  // the foreground: whatever the mouse holds stays.
  ownWindowFocused_ = program.pid != 0 && program.pid == ownPid_;
  if (ownWindowFocused_) {
    settle_->Stop();
    pending_.reset();
    return;
  }
  foreground_ = program;
  if (!enabled_) return;
  const int target = Target(program);
  if (target == link_.HeldSlot() && !wanted_) {
    // Back where the mouse already is, as after Alt-Tab through another window.
    settle_->Stop();
    pending_.reset();
    return;
  }
  pending_ = target;
  settle_->Start();
}

void GameFollower::Settled() {
  settle_->Stop();
  if (!pending_) return;
  wanted_ = pending_;
  pending_.reset();
  CarryOut();
}

void GameFollower::DownloadDone() {
  // A download of the home profile that nobody here asked for (the receiver's arrival, a
  // resume) while a game has the focus: the game's profile goes back on the mouse.
  if (!wanted_ && enabled_ && foreground_ && !ownWindowFocused_ && !settle_->Running()) {
    const int target = Target(*foreground_);
    if (target != link_.HeldSlot()) wanted_ = target;
  }
  if (!wanted_) return;
  // Not from inside the download's own end: the next one starts from the loop.
  loop_.Post([this, alive = alive_] {
    if (*alive) CarryOut();
  });
}

void GameFollower::CarryOut() {
  if (!wanted_) return;
  // A download is running (an apply, the receiver's arrival, a resume, or ours): the wish
  // waits for its end, and a later wish replaces it.
  if (link_.Downloading() || profiles_.Busy()) return;
  const int slot = *wanted_;
  wanted_.reset();
  if (!link_.ReceiverReady() || slot == link_.HeldSlot()) return;
  link_.DownloadSlot(slot);
  if (heldChanged_) heldChanged_();
}

std::string GameFollower::StatusText() const {
  std::string text = std::string("following: ") + (enabled_ ? "on" : "off") + "\n";
  text += "focus source: " + std::string(source_ != nullptr ? source_->Name() : "none") + "\n";
  if (!foreground_) {
    text += "foreground: not known yet\n";
  } else {
    const ForegroundProgram& p = *foreground_;
    std::string program = p.executable;
    if (!p.commandLine.empty() && p.commandLine.front() != program) {
      program += (program.empty() ? "" : " ") + std::string("running ") + p.commandLine.front();
    }
    if (p.pid == 0) program = p.windowClass.empty() ? "no window" : "window class " + p.windowClass;
    text += "foreground: " + program + (p.pid != 0 ? " (pid " + std::to_string(p.pid) + ")" : "") +
            "\n";
    const auto match = MatchFor(p);
    text += "matches: " +
            (match ? "profile " + std::to_string(*match + 1) : std::string("no game path")) + "\n";
  }
  const auto held = link_.HeldSlot();
  text += "the mouse holds: " +
          (held ? "profile " + std::to_string(*held + 1) : std::string("no profile yet"));
  if (held && !link_.LastDownload().complete) text += " (its last write did not finish)";
  text += "\n";
  text += "home profile: profile " + std::to_string(profiles_.ActiveProfile() + 1);
  return text;
}

}  // namespace qv

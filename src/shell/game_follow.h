#pragma once
// Following the game: while it is on, the mouse takes the profile whose game path names the
// program in the foreground once its window has kept the focus for a moment, and the home
// profile (the one the user applied) again when the focus rests on a window no game path
// names. Only the mouse and the desktop's pointer settings follow: the active slot and the
// files stay as the user left them.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device/device_link.h"
#include "platform/event_loop.h"
#include "platform/focus_source.h"
#include "profiles/profile_state.h"

namespace qv {

class GameFollower {
 public:
  // A window must keep the focus this long before the mouse follows it: Alt-Tab passes
  // through windows much faster.
  static constexpr int kSettleMs = 300;

  // `ownPid` is this program's process: focus on its own windows changes nothing.
  GameFollower(EventLoop& loop, DeviceLink& link, ProfileState& profiles, int ownPid);
  ~GameFollower();
  GameFollower(const GameFollower&) = delete;
  GameFollower& operator=(const GameFollower&) = delete;

  // The source of focus changes, or none; it must outlive the follower or be set to none.
  void SetSource(FocusSource* source);
  [[nodiscard]] const FocusSource* Source() const { return source_; }

  // Switching off brings the home profile back to the mouse.
  void SetEnabled(bool enabled);
  [[nodiscard]] bool Enabled() const { return enabled_; }

  void FocusChanged(const ForegroundProgram& program);
  // A download ended (any download): a wish that waited for it is carried out now.
  void DownloadDone();

  // Called after the mouse took another slot because of following.
  void SetHeldChanged(std::function<void()> changed) { heldChanged_ = std::move(changed); }

  // The slot whose game path names the program, if any.
  [[nodiscard]] std::optional<int> MatchFor(const ForegroundProgram& program) const;
  // What `qv217r-ctl follow status` prints: the setting, the source, the program in the
  // foreground and the profile it matches, and the profile the mouse holds.
  [[nodiscard]] std::string StatusText() const;

 private:
  [[nodiscard]] int Target(const ForegroundProgram& program) const;
  void Settled();
  void CarryOut();

  EventLoop& loop_;
  DeviceLink& link_;
  ProfileState& profiles_;
  int ownPid_;
  FocusSource* source_ = nullptr;
  bool enabled_ = false;
  std::optional<ForegroundProgram> foreground_;
  bool ownWindowFocused_ = false;
  std::unique_ptr<Timer> settle_;
  std::optional<int> pending_;  // the slot the focused window asks for, while it settles
  std::optional<int> wanted_;   // a settled wish waiting for a running download
  std::function<void()> heldChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv

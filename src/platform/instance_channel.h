#pragma once
// The single running copy per user and display, and the messages a second start sends it.
// The first copy claims the instance and listens; a later copy finds it claimed, sends one
// message and may wait for the first copy to end.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// The two messages a second start can send.
inline constexpr int kInstanceMessageClose = 1135;
inline constexpr int kInstanceMessageShow = 1137;
// A request of the command-line tool: select and apply the profile in slot `argument` (0..4),
// then answer.
inline constexpr int kInstanceRequestApply = 1139;
// A request of the command-line tool about following the game: `argument` switches it off (0)
// or on (1), or only asks (2); the answer tells the state.
inline constexpr int kInstanceRequestFollow = 1141;
inline constexpr int kFollowRequestOff = 0;
inline constexpr int kFollowRequestOn = 1;
inline constexpr int kFollowRequestStatus = 2;
// A request of the command-line tool for the receiver's status (argument 0); the answer is
// one line the tool formats.
inline constexpr int kInstanceRequestStatus = 1143;
// Requests of the command-line tool that change a profile, so that the running copy stays the
// only writer of its files: reset slot `argument` to its defaults, or import the profile file
// `path` into slot `argument`.
inline constexpr int kInstanceRequestReset = 1147;
inline constexpr int kInstanceRequestImport = 1149;

// Both tags travel with every message; a message is acted on only when both match.
struct InstanceTags {
  std::uint16_t tag16 = 0;
  std::uint32_t tag32 = 0;
  friend bool operator==(const InstanceTags&, const InstanceTags&) = default;
};

struct InstanceMessage {
  int number = 0;
  InstanceTags tags;
  int argument = 0;       // a request's parameter
  std::string path = {};  // an import's file, UTF-8 and absolute; empty for every other message
};

// The running copy's answer to a request: the exit status the tool ends with and one line for
// it to print (possibly empty).
struct InstanceReply {
  int status = 1;
  std::string text;
};
// The status of an answer that means "not now": the running copy is writing a profile (its
// receiver's arrival, a resume, another apply) or one of its windows waits for the user (a
// message box, a dialog, a menu), and the same request may be sent again once that is done.
inline constexpr int kInstanceReplyBusy = 75;

enum class InstanceClaim {
  Primary,       // this copy is the one that runs
  OtherRunning,  // another copy holds the instance
  Unavailable,   // no private place for the lock and the socket
};

class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;

  [[nodiscard]] virtual InstanceClaim TryBecomePrimary() = 0;

  // Primary only: from now on a second copy finds this one and its messages arrive. Until
  // then a second copy finds the instance claimed but nobody to talk to.
  [[nodiscard]] virtual bool Listen() = 0;
  // Called on the event loop's thread for each incoming message whose tags match this
  // channel's own; others are dropped.
  virtual void SetMessageHandler(std::function<void(const InstanceMessage&)> handler) = 0;
  // Called on the event loop's thread for each request whose tags match; its answer goes back
  // to the requester. Without a handler requests are answered with a refusal.
  virtual void SetRequestHandler(std::function<InstanceReply(const InstanceMessage&)> handler) = 0;

  // Second copy: hands one message to the listening primary without waiting for it to be
  // handled. False when no primary listens.
  [[nodiscard]] virtual bool Send(int number, std::uint16_t tag16, std::uint32_t tag32) = 0;
  // After a successful Send: waits up to timeoutMs for that primary's process to end.
  [[nodiscard]] virtual bool WaitForPrimaryExit(int timeoutMs) = 0;
  // After a successful Send: ends that primary's process at once.
  [[nodiscard]] virtual bool TerminatePrimary() = 0;

  // Stops listening and gives the instance up.
  virtual void Release() = 0;
};

}  // namespace qv

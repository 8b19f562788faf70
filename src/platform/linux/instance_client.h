#pragma once
// Where the running application of this user and display listens, and the command-line
// tool's end of that socket: one request handed over, its answer awaited. No Qt.

#include <optional>
#include <string>

#include "platform/instance_channel.h"

namespace qv {

// The display this process shows on, reduced to characters safe in a file name.
[[nodiscard]] std::string DisplayTag();

// <private runtime folder>/<name>-<display>: the lock adds ".lock", the socket ".socket".
[[nodiscard]] std::optional<std::string> InstancePathStem(const std::string& name);

enum class InstanceRequestOutcome {
  Answered,
  NoPrimary,  // nobody listens: no copy runs for this user and display
  OtherUser,  // the listener is not this user's; nothing was sent
  NoAnswer,   // the request went out, but no answer came back in time
};

struct InstanceRequestResult {
  InstanceRequestOutcome outcome = InstanceRequestOutcome::NoPrimary;
  InstanceReply reply;  // when answered
};

// Hands `request` to the listener on `socketPath` and waits up to `timeoutMs` for its answer.
[[nodiscard]] InstanceRequestResult RequestFromPrimary(const std::string& socketPath,
                                                       const InstanceMessage& request,
                                                       int timeoutMs);

// The command-line tool's hand-over: the answer of the application `name` running for this
// user and display, or none when no such copy runs (the tool then works alone). A copy that
// took the request but did not answer in time counts as a failure, not as absent: it may have
// acted on it.
[[nodiscard]] std::optional<InstanceReply> HandToRunningCopy(const std::string& name,
                                                             const InstanceMessage& request,
                                                             int timeoutMs);

}  // namespace qv

#pragma once
// The control socket of the virtual receiver: a unix socket only its owner may use, taking one
// command per line and answering one line each.
//
//   plug N | unplug N          plug node N in or pull it out
//   answer N on|off            let the mouse answer commands, or stop answering
//   dpi N LEVEL                the mouse reports a DPI level
//   flood N RATE SECONDS       the mouse reports levels 0..5 in turn, RATE a second; answers
//                              with the count and the last level
//   battery N RAW              the mouse reports a battery reading
//   restore N                  the mouse sends the polling-rate restore trigger
//   state N                    the mouse's decoded state as JSON
//   quit                       unmount and end

#include <string>

#include "virtual_bus.h"

namespace qv::vr {

// Answers one command line; sets quit for "quit".
[[nodiscard]] std::string HandleCommand(VirtualBus& bus, const std::string& line, bool& quit);

// Serves the socket at path until "quit" or SIGINT/SIGTERM. false when it cannot listen.
[[nodiscard]] bool ServeControl(VirtualBus& bus, const std::string& path);

// Client side: sends one command and prints the answer. Returns the process exit status.
[[nodiscard]] int SendControl(const std::string& path, const std::string& line);

}  // namespace qv::vr

// qv217r-ctl pointer show: the desktop's pointer settings as the chosen backend reports them.
// Also the backend that apply uses.

#include <string>

#include "ctl/tool.h"
#include "profiles/pointer_settings.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kPointerHelp =
    "usage: qv217r-ctl pointer show\n"
    "Prints the desktop's pointer settings in a profile's units (speed 1..20, acceleration,\n"
    "double-click time, wheel lines) and the backend that answered. The backend is chosen from\n"
    "XDG_CURRENT_DESKTOP and XDG_SESSION_TYPE; QV217R_POINTER_BACKEND forces one (gsettings,\n"
    "cinnamon, kde-wayland, kde-x11, xfce, x11, none).\n";

// The two failure statuses give fixed text, while an Ok reading goes through format and gets "
// (devices differ)" when the devices report different values.
template <class T, class Format>
std::string ReadingText(const PointerReading<T>& reading, const Format& format) {
  switch (reading.status) {
    case PointerReadStatus::NotAvailable:
      return "not available";
    case PointerReadStatus::Failed:
      return "cannot be read";
    case PointerReadStatus::Ok:
      break;
  }
  return format(reading.value) + (reading.mixed ? " (devices differ)" : "");
}

std::string WheelText(int lines) {
  // The page-scroll value is reported as a screen per notch instead of as a count; other values
  // are lines, with "1 line" in the singular.
  if (lines == kWheelPageScroll) return "one screen per notch";
  return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

}  // namespace

// One line for apply's report, with the four settings through PointerStepText in the order
// acceleration, speed, double-click time, wheel.
std::string PointerOutcomeText(std::string_view backend, const PointerApplyOutcome& outcome) {
  return "desktop pointer settings (" + std::string(backend) + "): acceleration " +
         PointerStepText(outcome.acceleration) + ", speed " + PointerStepText(outcome.speed) +
         ", double-click time " + PointerStepText(outcome.doubleClickTime) + ", wheel " +
         PointerStepText(outcome.wheel);
}

int RunPointer(const Context& context, Args args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    context.out << kPointerHelp;
    return kExitOk;
  }
  // Anything other than exactly one argument "show" is a usage error, extra arguments included.
  if (args.size() != 1 || args[0] != "show") {
    return Fail(context, "pointer takes one subcommand: show (see pointer --help)", kExitUsage);
  }
  const auto backend = context.platform.pointerSettings();
  const PointerSnapshot s = ReadPointerSettings(*backend);
  context.out << "backend       " << backend->Name() << "\n"
              << "acceleration  "
              << ReadingText(s.acceleration,
                             [](const MouseAcceleration& a) {
                               // Any nonzero acceleration value counts as on.
                               return std::string(a.acceleration != 0 ? "on" : "off");
                             })
              << "\n"
              << "speed         " << ReadingText(s.speed, [](int v) { return std::to_string(v); })
              << "\n"
              << "double-click  "
              << ReadingText(s.doubleClickTime, [](int v) { return std::to_string(v) + " ms"; })
              << "\n"
              << "wheel         " << ReadingText(s.wheelLines, WheelText) << "\n";
  return kExitOk;
}

}  // namespace qv::ctl

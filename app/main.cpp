// qv217r-config, the tray application: joins the Qt adapters, the Linux adapters, the HID
// controller (the simulated receiver with --simulate, else hidraw) and the core.

#include <QApplication>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_wiring.h"
#include "keys/key_identify.h"
#include "platform/linux/evdev_scan_codes.h"
#include "platform/linux/focus_source_choice.h"
#include "platform/linux/inotify_folder_watch.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/linux_process.h"
#include "platform/linux/logind_sleep_monitor.h"
#include "platform/linux/pointer_backends.h"
#include "platform/linux/xkb_key_names.h"
#include "platform/qt/qt_accessibility.h"
#include "platform/qt/qt_cursor.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_form_window.h"
#include "platform/qt/qt_instance_channel.h"
#include "platform/qt/qt_keyboard_source.h"
#include "platform/qt/qt_modal_state.h"
#include "platform/qt/qt_native_edit.h"
#include "platform/qt/qt_platform_choice.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_text_renderer.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/sim/simulated_receiver.h"
#include "profiles/pointer_settings.h"
#include "profiles/profile_files.h"
#include "shell/app_start.h"
#include "shell/language_tables.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "skin/skin_message.h"

namespace qv {
namespace {

// The HID controller the options ask for; the simulated receiver answers the user's signal
// by being unplugged or plugged in again.
struct Hid {
  // MakeHid sets only one of real and simulated; Controller prefers the simulated receiver's
  // controller.
  std::unique_ptr<HidController> real;
  std::unique_ptr<SimulatedReceiver> simulated;
  // Declared after simulated, so it is destroyed first; its handler holds a plain pointer to the
  // simulated receiver.
  std::unique_ptr<SignalWatch> replug;
  [[nodiscard]] HidController* Controller() const {
    return simulated ? &simulated->Controller() : real.get();
  }
};

Hid MakeHid(EventLoop& loop, ProcessSignals& processSignals, ReceiverIds ids, bool simulate) {
  Hid hid;
  if (!simulate) {
    // The hidraw controller may come back null; Run checks Controller() for that and stops.
    hid.real = linux_hid::CreateLinuxHidController(
        loop, {.receiverVendorId = ids.vendorId, .receiverProductId = ids.productId, .notice = {}});
    return hid;
  }
  hid.simulated = std::make_unique<SimulatedReceiver>(loop, ids, kSimulatedArrivalMs);
  // Each user signal toggles the simulated receiver between unplugged and plugged in.
  hid.replug = processSignals.Watch(ProcessSignal::User, loop,
                                    [sim = hid.simulated.get()] { sim->TogglePlug(); });
  return hid;
}

// The window titles are set exactly: no application display name is given to Qt, which would
// append it to every title.
int Run(const AppOptions& options, const char* argv0) {
  QtEventLoop loop;
  QtMessageBox messageBox;
  QtInstanceChannel instance(kInstanceName, kInstanceTags);
  const StartupOptions startup = ReadCommandLine(options.rest);
  const auto diagnostic = [](const std::string& line) { std::cerr << line << "\n"; };
  AppSettings start;
  // The settings are loaded inside the callback handed to StartProcess. A load failure is shown in
  // a box and returned as false, and the dereference of start.settings below is reached only when
  // runsOn is true.
  const bool runsOn = StartProcess(startup, {loop, instance, messageBox, diagnostic}, [&] {
    start = LoadAppSettings(linux_os::ExecutableFolder(argv0), options.configDir);
    if (!start.settings) messageBox.Show(start.failure);
    return start.settings.has_value();
  });
  if (!runsOn) return 0;
  Settings& settings = *start.settings;

  QtFormWindow window;
  QtFormWindow hintWindow;
  hintWindow.Window().SetTransientParent(window.Window());
  QtTrayIcon tray;
  QtPopupMenu trayMenu, languageMenu, buttonMenu;
  QtFileDialogs fileDialogs(window.Window().Widget());
  QtFonts fonts;
  QtShell shell;
  QtCursor cursor;
  QtTextRenderer text;
  linux_os::LinuxProcessSignals processSignals;
  const Hid hid =
      MakeHid(loop, processSignals, {settings.receiverVid, settings.receiverPid}, options.simulate);
  // Only the hidraw path can give null here, since the simulated receiver is always made; the
  // program then ends with status 0 after the message.
  if (hid.Controller() == nullptr) {
    messageBox.Show("The HID devices cannot be watched (udev is not available).");
    return 0;
  }
  ProfileStore profiles(settings);
  // The pointer backend is chosen from the process environment, and its diagnostic lines go to
  // standard error.
  const auto pointer = linux_pointer::CreatePointerSettingsBackend(
      linux_pointer::ChoosePointerBackend(linux_pointer::PointerEnvironmentFromProcess()),
      [](const std::string& line) { std::cerr << line << "\n"; });

  const MainWindowPorts ports{
      loop,  window, tray,   trayMenu, languageMenu, buttonMenu, fileDialogs,
      fonts, shell,  cursor, text,     messageBox,   instance,   *hid.Controller()};
  QtTranslations qtTexts;
  MainWindowOptions formOptions;
  formOptions.startup = startup;
  formOptions.languageChosen = [&qtTexts](std::string_view locale) { (void)qtTexts.Use(locale); };
  formOptions.systemLanguageId = SystemLanguageIdFromEnvironment();
  formOptions.diagnostic = diagnostic;
  // Each applied profile is followed by Flush on the backend; the result of ApplyPointerSettings
  // is ignored.
  formOptions.applyPointer = [&pointer](const ProfileRecord& profile) {
    (void)ApplyPointerSettings(profile, *pointer);
    pointer->Flush();
  };
  formOptions.ownPid = linux_os::ProcessId();
  formOptions.modalOpen = [] { return QtModalWindowOpen(); };
  TForm1 form(ports, settings, profiles, Language(), formOptions);
  TFormHint hint(hintWindow, DialogContext<FormHintContext>(
                                 cursor, text, loop, settings.folders.SkinFolder(), window, form));
  form.AttachMessageBox(&hint);
  // Moved to a screen of another device pixel ratio, the window's pictures are made for it.
  window.Window().SetScaleHandler([&form] { form.WindowScaleChanged(); });
  QtFormWindow editWindow;
  editWindow.Window().SetTransientParent(window.Window());
  QtNativeEdit nameEdit(editWindow.Window().Widget());
  QtNativeEdit pathEdit(editWindow.Window().Widget());
  QtFileDialogs editFileDialogs(editWindow.Window().Widget());
  TFormEdit profileDialog(FormEditPorts{editWindow, nameEdit, pathEdit, editFileDialogs},
                          DialogContext<FormEditContext>(
                              cursor, text, loop, settings.folders.SkinFolder(), window, form));

  // The setup window of the function dialogs, made right after the main window.
  QtFormWindow setupWindow;
  setupWindow.Window().SetTransientParent(window.Window());
  QWidget* setupWidget = setupWindow.Window().Widget();
  QtNativeEdit speedEdit(setupWidget), repeatEdit(setupWidget), keyboardEdit(setupWidget);
  QtPopupMenu setupList;
  // Translates an X keycode into the scan code and flags the key tables use; a keycode with no
  // scan code yields no key.
  QtKeyboardSource keyboard(setupWidget, [](std::uint32_t keycode) -> std::optional<NativeKey> {
    const auto key = ScanCodeFromXKeycode(keycode);
    if (!key) return std::nullopt;
    return NativeKey{key->scanCode, key->flags};
  });
  // When the layout gives no key names, NoKeyNames stands in through the KeyNames reference.
  const std::unique_ptr<KeyNames> layoutNames = CreateLayoutKeyNames();
  NoKeyNames tableNames;
  TFormSetup setup(
      SetupWindowPorts{setupWindow, speedEdit, repeatEdit, keyboardEdit, setupList, keyboard,
                       layoutNames ? *layoutNames : static_cast<KeyNames&>(tableNames)},
      DialogContext<SetupWindowContext>(cursor, text, loop, settings.folders.SkinFolder(), window,
                                        form));
  // Called only once the main window and all three dialogs exist, since it hands each of them to
  // the others.
  ConnectDialogs(form, setup, profileDialog);

  std::unique_ptr<SleepMonitor> sleep;
  std::unique_ptr<FocusSource> focus;
  linux_os::InotifyFolderWatch profileWatch(loop);
  // The profile folder watch, the focus source and the resume handler are set up only when the
  // form reports itself ready; otherwise sleep and focus stay null.
  if (form.AppReady()) {
    form.WatchProfileFolder(profileWatch);
    focus = linux_focus::CreateFocusSource(
        loop, linux_focus::FocusEnvironmentFromProcess(),
        [](const std::string& line) { std::cerr << "qv217r-config: " << line << "\n"; });
    form.SetFocusSource(focus.get());
    sleep = linux_session::CreateLogindSleepMonitor(
        loop, [](const std::string& line) { std::cerr << "qv217r-config: " << line << "\n"; });
    sleep->SetResumeHandler([&form] { form.SystemResumed(); });
  }
  loop.Run();
  // These are unhooked before the locals are destroyed. The scale handler captures form, and focus
  // is destroyed before form because it is declared after it. The dialogs' lambdas capture setup
  // and profileDialog, which also go before form.
  window.Window().SetScaleHandler({});
  form.SetFocusSource(nullptr);
  DisconnectDialogs(form);
  return 0;
}

// Skips the first entry, the program name, and converts the rest to std::string; an empty list
// gives no arguments.
std::vector<std::string> AfterProgramName(const QStringList& arguments) {
  std::vector<std::string> rest;
  for (qsizetype i = 1; i < arguments.size(); ++i) rest.push_back(arguments[i].toStdString());
  return rest;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  qv::linux_os::ReturnLargeBlocksWhenFreed();
  // Skips argv[0] when there is one; with argc zero the range is empty.
  const std::vector<std::string> raw(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Read from the raw arguments before any display is needed, so what AnswerWithoutDisplay handles
  // is answered even without a graphical session.
  if (const auto exit = qv::AnswerWithoutDisplay(qv::ReadAppOptions(raw), std::cout, std::cerr)) {
    return *exit;
  }
  // Without a usable Qt platform the program ends with status 1 before QApplication is made.
  if (!qv::PrepareQtPlatform()) {
    std::cerr << "qv217r-config: " << qv::kNoGraphicalSessionMessage << "\n";
    return 1;
  }
  QApplication app(argc, argv);  // takes Qt's own options out of the arguments
  // Closing the last window does not quit the application, so the tray application keeps its event
  // loop running.
  QApplication::setQuitOnLastWindowClosed(false);
  qv::InstallAccessibleFactory();
  // The options are read a second time from what QApplication left, so Qt's own options never
  // reach ReadAppOptions.
  const qv::AppOptions options =
      qv::ReadAppOptions(qv::AfterProgramName(QApplication::arguments()));
  try {
    // argv0 is null when the program was started with no arguments at all.
    return qv::Run(options, argc > 0 ? argv[0] : nullptr);
  } catch (const std::exception& error) {
    // Nothing below throws on purpose; whatever escapes is shown, and the program ends.
    qv::QtMessageBox().Show(error.what());
  } catch (...) {
    // An exception of unknown type has no text, so the box shows an empty message.
    qv::QtMessageBox().Show("");
  }
  // Reached only after an exception, and the program still exits with status 0.
  return 0;
}

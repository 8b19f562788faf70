// qv217r-config, the tray application: joins the Qt adapters, the settings, the HID controller
// (the simulated receiver with --simulate, else hidraw) and the core.

#include <QApplication>
#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>

#include <pthread.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/folders.h"
#include "base/settings.h"
#include "dialogs/profile_dialog.h"
#include "dialogs/setup_window.h"
#include "keys/key_identify.h"
#include "platform/linux/evdev_scan_codes.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/pointer_backends.h"
#include "platform/linux/xkb_key_names.h"
#include "platform/linux/logind_sleep_monitor.h"
#include "platform/qt/qt_cursor.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_form_window.h"
#include "platform/qt/qt_instance_channel.h"
#include "platform/qt/qt_keyboard_source.h"
#include "platform/qt/qt_native_edit.h"
#include "platform/qt/qt_platform_choice.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_text_renderer.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/sim/sim_hid_controller.h"
#include "profiles/pointer_settings.h"
#include "profiles/profile_files.h"
#include "shell/language_tables.h"
#include "shell/main_window.h"
#include "skin/skin_message.h"

namespace qv {
namespace {

constexpr const char* kUsage =
    "usage: qv217r-config [OPTIONS] [Destroy | Hide]\n"
    "\n"
    "  Destroy           end the running copy\n"
    "  Hide              do not open the window when the receiver is first found\n"
    "\n"
    "Options:\n"
    "  --simulate        use a simulated receiver, which arrives shortly after start;\n"
    "                    SIGUSR1 unplugs it and plugs it in again\n"
    "  --config-dir DIR  use DIR as the settings folder (else $QV217R_CONFIG_DIR,\n"
    "                    else $XDG_CONFIG_HOME/qv217r-config, else ~/.config/qv217r-config)\n"
    "  --version         show the version\n"
    "  --help            show this help\n";

// The simulated receiver comes in a moment after start, as a real one would be found.
constexpr int kSimulatedArrivalMs = 300;
constexpr const char* kInstanceName = "qv217r-config";

struct AppOptions {
  bool simulate = false;
  bool help = false;
  bool version = false;
  std::string configDir;
  std::string error;
  std::vector<std::string> rest;  // what start-up itself reads
};

AppOptions ReadOptions(const QStringList& arguments) {
  AppOptions options;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const std::string a = arguments[i].toStdString();
    if (a == "--simulate") {
      options.simulate = true;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--config-dir") {
      if (i + 1 >= arguments.size()) {
        options.error = "--config-dir needs a folder";
      } else {
        options.configDir = arguments[++i].toStdString();
      }
    } else if (a.rfind("--config-dir=", 0) == 0) {
      options.configDir = a.substr(13);
    } else {
      options.rest.push_back(a);
    }
  }
  return options;
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

sigset_t PlugSignal() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGUSR1);
  return mask;
}

// SIGUSR1 toggles the simulated receiver's plug, for trying the unplugged state. The signal is
// blocked in every thread from the start and read through a descriptor.
class PlugToggle {
 public:
  explicit PlugToggle(SimReceiver& receiver) : receiver_(receiver) {
    const sigset_t mask = PlugSignal();
    fd_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Toggle(); });
  }
  ~PlugToggle() {
    notifier_.reset();
    if (fd_ >= 0) close(fd_);
  }
  PlugToggle(const PlugToggle&) = delete;
  PlugToggle& operator=(const PlugToggle&) = delete;

 private:
  void Toggle() {
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (receiver_.PluggedIn()) {
        receiver_.Unplug();
      } else {
        receiver_.PlugIn();
      }
    }
  }

  SimReceiver& receiver_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

struct Hid {
  std::unique_ptr<HidController> controller;
  SimReceiver* simulated = nullptr;
  std::unique_ptr<Timer> arrival;
  std::unique_ptr<PlugToggle> toggle;
};

Hid MakeHid(EventLoop& loop, const Settings& settings, bool simulate) {
  Hid hid;
  const auto vid = static_cast<std::uint16_t>(settings.receiverVid);
  const auto pid = static_cast<std::uint16_t>(settings.receiverPid);
  if (!simulate) {
    linux_hid::LinuxHidOptions hidOptions;
    hidOptions.receiverVendorId = vid;
    hidOptions.receiverProductId = pid;
    hid.controller = linux_hid::CreateLinuxHidController(loop, hidOptions);
    return hid;
  }
  auto sim = std::make_unique<SimHidController>(loop);
  SimReceiverOptions options;
  options.vendorId = vid;
  options.productId = pid;
  options.guard = kCheckByteGuard;
  options.latencyMs = 2;
  options.pluggedIn = false;
  hid.simulated = &sim->AddReceiver(options);
  hid.arrival = loop.CreateTimer();
  hid.arrival->SetInterval(kSimulatedArrivalMs);
  hid.arrival->SetHandler([&timer = *hid.arrival, receiver = hid.simulated] {
    timer.Stop();
    receiver->PlugIn();
  });
  hid.arrival->Start();
  hid.toggle = std::make_unique<PlugToggle>(*hid.simulated);
  hid.controller = std::move(sim);
  return hid;
}

int Run(QApplication& app, const AppOptions& options) {
  const auto folders =
      ResolveFolders(FolderInputsFromEnvironment(ExecutableDir(), options.configDir));
  QtMessageBox messageBox;
  if (!folders || !EnsureFolder(folders->settings)) {
    messageBox.Show("No settings folder: set HOME or XDG_CONFIG_HOME, or pass --config-dir.");
    return 0;
  }
  Settings settings;
  settings.folders = *folders;
  if (const SettingsResult loaded = LoadSettings(settings); !loaded.Ok()) {
    messageBox.Show(loaded.Error().Message());
    return 0;
  }
  Language().SetTables(LanguageTables::Load(folders->LangFolder()));

  QtEventLoop loop;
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
  QtInstanceChannel instance(kInstanceName, kInstanceTags);
  Hid hid = MakeHid(loop, settings, options.simulate);
  if (!hid.controller) {
    messageBox.Show("The HID devices cannot be watched (udev is not available).");
    return 0;
  }
  ProfileStore profiles(settings);
  const auto pointer = linux_pointer::CreatePointerSettingsBackend(
      linux_pointer::ChoosePointerBackend(linux_pointer::PointerEnvironmentFromProcess()),
      [](const std::string& line) { std::cerr << line << "\n"; });

  const MainWindowPorts ports{loop,       window,      tray,     trayMenu,       languageMenu,
                              buttonMenu, fileDialogs, fonts,    shell,          cursor,
                              text,       messageBox,  instance, *hid.controller};
  MainWindowOptions formOptions;
  formOptions.startup = ReadCommandLine(options.rest);
  formOptions.systemLanguageId = SystemLanguageIdFromEnvironment();
  formOptions.diagnostic = [](const std::string& line) { std::cerr << line << "\n"; };
  formOptions.applyPointer = [&pointer](const ProfileRecord& profile) {
    (void)ApplyPointerSettings(profile, *pointer);
    pointer->Flush();
  };
  TForm1 form(ports, settings, profiles, Language(), formOptions);
  if (form.AppReady()) app.setApplicationDisplayName(kApplicationTitle);
  TFormHint hint(hintWindow, FormHintContext{
                                 .platform = SkinPlatform{&cursor, &text, &loop, form.FontName()},
                                 .skinFolder = folders->SkinFolder(),
                                 .uiText = [](int id) { return Language().UiText(id); },
                                 .mainWindowBounds = [&window] { return window.Bounds(); },
                                 .mainWindowFont = [&form] { return form.FontName(); },
                             });
  form.AttachMessageBox(&hint);
  QtFormWindow editWindow;
  editWindow.Window().SetTransientParent(window.Window());
  QtNativeEdit nameEdit(editWindow.Window().Widget());
  QtNativeEdit pathEdit(editWindow.Window().Widget());
  QtFileDialogs editFileDialogs(editWindow.Window().Widget());
  TFormEdit profileDialog(FormEditPorts{editWindow, nameEdit, pathEdit, editFileDialogs},
                          FormEditContext{
                              .platform = SkinPlatform{&cursor, &text, &loop, form.FontName()},
                              .skinFolder = folders->SkinFolder(),
                              .mainWindowBounds = [&window] { return window.Bounds(); },
                              .mainWindowFont = [&form] { return form.FontName(); },
                          });
  form.SetProfileDialog([&profileDialog](const std::u16string& name, const std::u16string& path) {
    return RunProfileDialog(profileDialog, name, path);
  });

  // The setup window of the function dialogs, made right after the main window.
  QtFormWindow setupWindow;
  setupWindow.Window().SetTransientParent(window.Window());
  QWidget* setupWidget = setupWindow.Window().Widget();
  QtNativeEdit speedEdit(setupWidget), repeatEdit(setupWidget), keyboardEdit(setupWidget);
  QtPopupMenu setupList;
  QtKeyboardSource keyboard(setupWidget, [](std::uint32_t keycode) -> std::optional<NativeKey> {
    const auto key = ScanCodeFromXKeycode(keycode);
    if (!key) return std::nullopt;
    return NativeKey{key->scanCode, key->flags};
  });
  const std::unique_ptr<KeyNames> layoutNames = CreateLayoutKeyNames();
  NoKeyNames tableNames;
  TFormSetup setup(
      SetupWindowPorts{setupWindow, speedEdit, repeatEdit, keyboardEdit, setupList, keyboard,
                       layoutNames ? *layoutNames : static_cast<KeyNames&>(tableNames)},
      SetupWindowContext{
          .platform = SkinPlatform{&cursor, &text, &loop, form.FontName()},
          .skinFolder = folders->SkinFolder(),
          .uiText = [](int id) { return Language().UiText(id); },
          .mainWindowBounds = [&window] { return window.Bounds(); },
          .mainWindowFont = [&form] { return form.FontName(); },
      });
  form.SetInstallKeyboardHook([&setup](bool on) { setup.Hook().InstallKeyboardHook(on); });
  form.SetKeyboardHookSwitch(
      [&setup](bool on, bool remember) { setup.Hook().SetKeyboardHook(on, remember); });
  form.SetDialogsClose([&setup, &profileDialog] {
    setup.Close();
    profileDialog.Close();
  });
  form.SetSetupWindow([&setup](int mode, std::string_view skinFile, ButtonAction& work) {
    return setup.OpenSetupWindow(mode, skinFile, work);
  });
  form.Content().SetButtonLabelText([&setup](int mode, const ButtonAction& action) {
    return setup.ButtonLabelText(mode, action);
  });
  form.Content().RefreshButtonLabels(-1);

  std::unique_ptr<SleepMonitor> sleep;
  if (form.AppReady()) {
    sleep = linux_session::CreateLogindSleepMonitor(
        loop, [](const std::string& line) { std::cerr << "qv217r-config: " << line << "\n"; });
    sleep->SetResumeHandler([&form] { form.SystemResumed(); });
  }
  loop.Run();
  // The dialogs go first: the main window's shut-down must not reach them after they are gone.
  form.SetInstallKeyboardHook({});
  form.SetKeyboardHookSwitch({});
  form.SetDialogsClose({});
  form.SetProfileDialog({});
  form.SetSetupWindow({});
  form.Content().SetButtonLabelText({});
  return 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  // Help and version need no display: answer them before Qt connects to one.
  QStringList raw;
  for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
  const qv::AppOptions early = qv::ReadOptions(raw);
  if (early.help) {
    std::cout << qv::kUsage;
    return 0;
  }
  if (early.version) {
    std::cout << "qv217r-config " << qv::ProgramVersionText() << "\n";
    return 0;
  }
  // Before any thread exists, so that all of them inherit the mask.
  const sigset_t plug = qv::PlugSignal();
  pthread_sigmask(SIG_BLOCK, &plug, nullptr);
  if (!qv::PrepareQtPlatform()) {
    std::cerr << "qv217r-config: " << qv::kNoGraphicalSessionMessage << "\n";
    return 1;
  }
  QApplication app(argc, argv);  // takes Qt's own options out of the arguments
  QApplication::setQuitOnLastWindowClosed(false);
  const qv::AppOptions options = qv::ReadOptions(QApplication::arguments());
  if (!options.error.empty()) {
    std::cerr << "qv217r-config: " << options.error << "\n" << qv::kUsage;
    return 2;
  }
  try {
    return qv::Run(app, options);
  } catch (const std::exception& error) {
    // Nothing below throws on purpose; whatever escapes is shown, and the program ends.
    qv::QtMessageBox().Show(error.what());
  } catch (...) {
    qv::QtMessageBox().Show("");
  }
  return 0;
}

// qv217r-config for Windows, the tray application: joins the Win32 adapters, the HID
// controller over the machine's HID devices (the simulated receiver with --simulate) and the
// core.

#include <windows.h>
// The port's LoadImage, not the Windows macro of that name.
#undef LoadImage

#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_wiring.h"
#include "platform/sim/simulated_receiver.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_cursor.h"
#include "platform/win32/win32_diagnostic_log.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_focus_source.h"
#include "platform/win32/win32_folder_watch.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_hid_controller.h"
#include "platform/win32/win32_instance_channel.h"
#include "platform/win32/win32_key_names.h"
#include "platform/win32/win32_keyboard_source.h"
#include "platform/win32/win32_modal_state.h"
#include "platform/win32/win32_native_edit.h"
#include "platform/win32/win32_pointer_settings.h"
#include "platform/win32/win32_popup_menu.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_session_end.h"
#include "platform/win32/win32_sleep_monitor.h"
#include "platform/win32/win32_taskbar_button.h"
#include "platform/win32/win32_text_renderer.h"
#include "platform/win32/win32_tray_icon.h"
#include "platform/win32/win32_ui_language.h"
#include "platform/win32/win32_window.h"
#include "profiles/pointer_settings.h"
#include "profiles/profile_files.h"
#include "shell/app_start.h"
#include "shell/language_tables.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "skin/skin_message.h"
#include "windows_names.h"

namespace qv {
namespace {

constexpr wchar_t kDialogWindowClass[] = L"QvSkinWindow";
constexpr char kDiagnosticLogName[] = "qv217r-config.log";

int Run(const AppOptions& options) {
  win32::Win32EventLoop loop;
  win32::Win32MessageBox messageBox;
  if (!loop.Valid()) {
    messageBox.Show("The program's event loop cannot be made.");
    return 0;
  }
  win32::Win32InstanceChannel instance(loop,
                                       {.semaphore = win32::WideFromUtf8(kInstanceCaption),
                                        .windowClass = kMainWindowClass,
                                        .caption = win32::WideFromUtf8(kInstanceCaption),
                                        .pipe = kInstanceName},
                                       kInstanceTags);
  const StartupOptions startup = ReadCommandLine(options.rest);
  // A GUI program has no standard error: the lines go to a log in the settings folder.
  const auto folders = ResolveFolders(win32::FolderInputsFromWindows(options.configDir));
  win32::Win32DiagnosticLog diagnosticLog(folders ? folders->settings / kDiagnosticLogName
                                                  : std::filesystem::path());
  const auto diagnostic = [&diagnosticLog](const std::string& line) { diagnosticLog.Write(line); };
  instance.SetDiagnostic(diagnostic);
  AppSettings start;
  const bool runsOn = StartProcess(startup, {loop, instance, messageBox, diagnostic}, [&] {
    start = LoadAppSettings(win32::FolderInputsFromWindows(options.configDir));
    if (!start.settings) messageBox.Show(start.failure);
    return start.settings.has_value();
  });
  if (!runsOn) return 0;
  Settings& settings = *start.settings;
  // The receiver: the machine's HID devices, or the simulated one.
  std::unique_ptr<SimulatedReceiver> simulated;
  std::unique_ptr<HidController> machineHid;
  if (options.simulate) {
    simulated = std::make_unique<SimulatedReceiver>(
        loop, ReceiverIds{settings.receiverVid, settings.receiverPid}, kSimulatedArrivalMs);
  } else {
    machineHid = win32::Win32HidController::Create(loop);
    if (!machineHid) {
      messageBox.Show("The HID devices cannot be watched.");
      return 0;
    }
  }
  HidController& hid = simulated ? simulated->Controller() : *machineHid;

  // The taskbar's button reads the application's title; the main window's own caption is the
  // one a second start looks for. Made first, as the owner goes after what it owns.
  const auto taskbarButton =
      win32::Win32TaskbarButton::Create(win32::WideFromUtf8(kApplicationTitle));
  win32::Win32FormWindow window(loop, kMainWindowClass);
  if (!window.Valid()) {
    messageBox.Show("The program's window cannot be made.");
    return 0;
  }
  instance.AttachWindow(window);
  if (taskbarButton) taskbarButton->Carry(window);
  win32::Win32FormWindow hintWindow(loop, kDialogWindowClass, &window);
  win32::Win32TrayIcon tray;
  win32::Win32PopupMenu trayMenu, languageMenu, buttonMenu;
  win32::Win32FileDialogs fileDialogs(window.Handle());
  win32::Win32Fonts fonts;
  win32::Win32Shell shell;
  win32::Win32Cursor cursor;
  win32::Win32TextRenderer text;
  ProfileStore profiles(settings);
  const auto pointer = win32::CreateWin32PointerSettings();

  const MainWindowPorts ports{loop,       window,      tray,     trayMenu, languageMenu,
                              buttonMenu, fileDialogs, fonts,    shell,    cursor,
                              text,       messageBox,  instance, hid};
  MainWindowOptions formOptions;
  formOptions.startup = startup;
  formOptions.systemLanguageId = win32::SystemLanguageId();
  formOptions.diagnostic = diagnostic;
  formOptions.applyPointer = [&pointer](const ProfileRecord& profile) {
    (void)ApplyPointerSettings(profile, *pointer);
    pointer->Flush();
  };
  formOptions.ownPid = static_cast<int>(GetCurrentProcessId());
  formOptions.modalOpen = [&window] { return win32::ModalWindowOpen(window.Handle()); };
  TForm1 form(ports, settings, profiles, Language(), formOptions);
  TFormHint hint(hintWindow, DialogContext<FormHintContext>(
                                 cursor, text, loop, settings.folders.SkinFolder(), window, form));
  form.AttachMessageBox(&hint);
  window.SetScaleHandler([&form] { form.WindowScaleChanged(); });

  win32::Win32FormWindow editWindow(loop, kDialogWindowClass, &window);
  win32::Win32NativeEdit nameEdit(editWindow);
  win32::Win32NativeEdit pathEdit(editWindow);
  win32::Win32FileDialogs editFileDialogs(editWindow.Handle());
  TFormEdit profileDialog(FormEditPorts{editWindow, nameEdit, pathEdit, editFileDialogs},
                          DialogContext<FormEditContext>(
                              cursor, text, loop, settings.folders.SkinFolder(), window, form));

  // The setup window of the function dialogs, made right after the main window. Keys come
  // from the low-level hook with the scan code and flags the key tables read.
  win32::Win32FormWindow setupWindow(loop, kDialogWindowClass, &window);
  win32::Win32NativeEdit speedEdit(setupWindow), repeatEdit(setupWindow), keyboardEdit(setupWindow);
  win32::Win32PopupMenu setupList;
  win32::Win32KeyboardSource keyboard;
  const std::unique_ptr<KeyNames> keyNames = win32::CreateWin32KeyNames();
  TFormSetup setup(SetupWindowPorts{setupWindow, speedEdit, repeatEdit, keyboardEdit, setupList,
                                    keyboard, *keyNames},
                   DialogContext<SetupWindowContext>(cursor, text, loop,
                                                     settings.folders.SkinFolder(), window, form));
  ConnectDialogs(form, setup, profileDialog);

  // The profile goes to the mouse again after a resume, which the receiver may have slept
  // through.
  std::unique_ptr<win32::Win32SleepMonitor> sleep;
  std::unique_ptr<win32::Win32FocusSource> focus;
  win32::Win32FolderWatch profileWatch(loop);
  if (form.AppReady()) {
    const auto log = [&diagnostic](const std::string& line) {
      diagnostic("qv217r-config: " + line);
    };
    form.WatchProfileFolder(profileWatch);
    focus = win32::Win32FocusSource::Create(loop, log);
    form.SetFocusSource(focus.get());
    sleep = win32::Win32SleepMonitor::Create(loop);
    if (sleep) {
      sleep->SetResumeHandler([&form] { form.SystemResumed(); });
    } else {
      log("the resume from sleep cannot be watched");
    }
  }
  // At logoff Windows ends the process right after WM_ENDSESSION: no destructor runs then.
  const std::unique_ptr<win32::Win32SessionEnd> session = win32::Win32SessionEnd::Create();
  if (session) {
    session->SetEndHandler([&form] { form.SaveBeforeSessionEnd(); });
  } else {
    diagnostic("qv217r-config: the end of the session cannot be watched");
  }
  loop.Run();
  window.SetScaleHandler({});
  form.SetFocusSource(nullptr);
  DisconnectDialogs(form);
  return 0;
}

}  // namespace
}  // namespace qv

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  const qv::AppOptions options = qv::ReadAppOptions(qv::win32::CommandLineArguments());
  // Help, version and usage errors: a GUI program has no console, so they come in a box.
  std::ostringstream out, err;
  if (const auto exit = qv::AnswerWithoutDisplay(options, out, err)) {
    const std::string text = out.str() + err.str();
    MessageBoxW(nullptr, qv::win32::WideFromUtf8(text).c_str(), L"qv217r-config", MB_OK);
    return *exit;
  }
  try {
    return qv::Run(options);
  } catch (const std::exception& error) {
    // Nothing below throws on purpose; whatever escapes is shown, and the program ends.
    qv::win32::Win32MessageBox().Show(error.what());
  } catch (...) {
    qv::win32::Win32MessageBox().Show("");
  }
  return 0;
}

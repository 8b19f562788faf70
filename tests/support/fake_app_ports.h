/*
 * Provides fakes of the application's platform ports. Each fake records its calls in public fields
 * and answers from public fields that a test sets beforehand. FakeFormWindow runs a modal loop
 * synchronously through onModal and routes navigation keys on to dialog keys. FakeTray numbers
 * loaded images from 1 and FakePopupMenu numbers entries from 1, so a test can map ids back to
 * paths and texts. The other fakes mostly record their arguments and return a preset answer.
 */
#pragma once
// Fakes of the application's ports: the main window and message box windows, the tray icon,
// popup menus, file dialogs, fonts, the shell, the plain message box and the instance channel.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"
#include "platform/fonts.h"
#include "platform/form_window.h"
#include "platform/instance_channel.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "platform/shell.h"
#include "platform/tray_icon.h"
#include "support/fake_accessibility.h"
#include "support/fake_gui_ports.h"

namespace qv::test {

class FakeFormWindow final : public FormWindow {
 public:
  PixelRect Bounds() const override { return bounds; }
  void SetBounds(const PixelRect& b) override { bounds = b; }
  PixelSize ScreenSize() const override { return screen; }
  void SetShape(const WindowRegion*) override {}
  bool IsForeground() const override { return foreground; }
  double Scale() const override { return scale; }
  // The caller owns the view; views keeps only plain pointers, in creation order.
  std::unique_ptr<ImageView> CreateImageView() override {
    auto view = std::make_unique<FakeImageView>();
    views.push_back(view.get());
    return view;
  }
  void SetTitle(const std::string& t) override { title = t; }
  void Show() override {
    visible = true;
    ++shows;
  }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  void Minimize() override { minimized = true; }
  bool BringToForeground() override {
    foreground = true;
    return true;
  }
  void SetEnabled(bool e) override { enabled = e; }
  // Runs the modal body synchronously: onModal stands in for the user. If it calls EndModal(2),
  // the result is 2; if it calls nothing, the result is closedResult. The result is cleared first
  // so that an EndModal from an earlier run does not carry over.
  int RunModal(int closedResult) override {
    ++modalRuns;
    visible = true;
    foreground = true;
    modalResult.reset();
    if (onModal) onModal();
    visible = false;
    return modalResult.value_or(closedResult);
  }
  void EndModal(int result) override { modalResult = result; }
  void SetCloseHandler(std::function<bool()> handler) override {
    closeHandler = std::move(handler);
  }
  void SetDialogKeyHandler(std::function<void(DialogKey)> handler) override {
    dialogKeys = std::move(handler);
  }
  // A key as the window delivers it; false when no handler takes dialog keys.
  bool PressDialogKey(DialogKey key) {
    if (!dialogKeys) return false;
    // The handler is copied before the call, so it may replace itself through SetDialogKeyHandler
    // without destroying the function that is running.
    auto handler = dialogKeys;
    handler(key);
    return true;
  }
  void SetNavigationKeyHandler(std::function<bool(NavigationKey)> handler) override {
    navigationKeys = std::move(handler);
  }
  AccessibilityBridge* Accessibility() override { return &accessibility; }
  // A navigation key as the window delivers it: Return and Escape that navigation leaves go
  // on as dialog keys. False when nothing took the key.
  bool PressKey(NavigationKey key) {
    if (navigationKeys) {
      auto handler = navigationKeys;
      // Navigation gets the key first; only when it returns false do Confirm and Cancel go on as
      // dialog keys.
      if (handler(key)) return true;
    }
    if (key == NavigationKey::Confirm) return PressDialogKey(DialogKey::Confirm);
    if (key == NavigationKey::Cancel) return PressDialogKey(DialogKey::Cancel);
    return false;
  }

  PixelRect bounds{0, 0, 100, 100};
  PixelSize screen{1920, 1080};
  bool foreground = false;
  double scale = 1.0;  // the screen's, which the window's pictures are composed for
  bool visible = false;
  bool minimized = false;
  bool enabled = true;
  int shows = 0;
  int modalRuns = 0;
  std::string title;
  std::optional<int> modalResult;
  std::function<void()> onModal;
  std::function<bool()> closeHandler;
  std::function<void(DialogKey)> dialogKeys;
  std::function<bool(NavigationKey)> navigationKeys;
  FakeAccessibilityBridge accessibility;
  std::vector<FakeImageView*> views;
};

class FakeTray final : public TrayIcon {
 public:
  bool HostAvailable() const override { return host; }
  // Only the presence of a key in missing counts, not its value. Every other path gets the next id
  // in load order (1, 2, …), and loading the same path twice gives a new id.
  std::optional<int> LoadImage(const std::string& path) override {
    if (missing.count(path) != 0) return std::nullopt;
    loaded.push_back(path);
    return static_cast<int>(loaded.size());
  }
  void ShowImage(int image) override { shown = image; }
  void UseAsApplicationIcon(int image) override { appIcon = image; }
  void SetHint(const std::string& text) override { hint = text; }
  void ShowNotification(const std::string& title, const std::string& text) override {
    notifications.push_back(title + ": " + text);
  }
  void SetMenu(PopupMenu* m) override { menu = m; }
  void SetVisible(bool v) override { visible = v; }
  bool Visible() const override { return visible; }
  void SetMouseEnabled(bool e) override { mouseEnabled = e; }
  void SetTriggerHandler(std::function<void()> h) override { trigger = std::move(h); }
  void SetDoubleClickHandler(std::function<void()> h) override { doubleClick = std::move(h); }

  // The path an image id was loaded from.
  std::string PathOf(std::optional<int> id) const {
    // Example: id 1 maps to loaded[0]; nullopt or an id below 1 gives an empty string.
    return id && *id >= 1 ? loaded.at(static_cast<std::size_t>(*id - 1)) : std::string();
  }

  bool host = true;
  std::map<std::string, bool> missing;
  std::vector<std::string> loaded;
  std::optional<int> shown;
  std::optional<int> appIcon;
  std::string hint;
  std::vector<std::string> notifications;  // "title: text", in order
  PopupMenu* menu = nullptr;
  bool visible = false;
  bool mouseEnabled = true;
  std::function<void()> trigger;
  std::function<void()> doubleClick;
};

class FakePopupMenu final : public PopupMenu {
 public:
  struct Entry {
    int parent = kMenuRoot;
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool visible = true;
    MeasureHandler measure;
    bool checked = false;
  };
  int AddEntry(int parent, const std::string& text) override { return Add(parent, text, false); }
  // Submenus are stored like plain entries, so the entries map cannot tell the two apart.
  int AddSubMenu(int parent, const std::string& text) override { return Add(parent, text, false); }
  int AddSeparator(int parent) override { return Add(parent, "", true); }
  // nextId_ is not reset here, so ids after Clear go on from the last one.
  void Clear() override { entries.clear(); }
  // operator[] creates a default entry for an unknown id instead of failing.
  void SetText(int id, const std::string& text) override { entries[id].text = text; }
  void SetEnabled(int id, bool e) override { entries[id].enabled = e; }
  void SetVisible(int id, bool v) override { entries[id].visible = v; }
  void SetChecked(int id, bool c) override { entries[id].checked = c; }
  void SetDefault(int id) override { defaultEntry = id; }
  void SetMeasure(int id, MeasureHandler m) override { entries[id].measure = std::move(m); }
  void SetChosenHandler(std::function<void(int)> h) override { chosen = std::move(h); }
  // Records where the menu opened. With choose set, it reports that id to the chosen handler and
  // returns it; without it, the popup acts as if dismissed.
  std::optional<int> Popup(int x, int y) override {
    popups.push_back({x, y});
    if (!choose) return std::nullopt;
    const int id = *choose;
    if (chosen) chosen(id);
    return id;
  }
  // Chooses an entry as the user would from an open menu.
  void Choose(int id) {
    if (chosen) chosen(id);
  }
  int IdOf(const std::string& text) const {
    for (const auto& [id, e] : entries) {
      if (e.text == text) return id;
    }
    // Ids start at 1, so 0 means no entry has this text; with duplicates, the lowest id wins.
    return 0;
  }

  std::map<int, Entry> entries;
  int defaultEntry = 0;
  std::function<void(int)> chosen;
  std::vector<PixelPoint> popups;
  std::optional<int> choose;

 private:
  int Add(int parent, const std::string& text, bool separator) {
    const int id = nextId_++;
    entries[id] = Entry{parent, text, separator, true, true, {}, false};
    return id;
  }
  int nextId_ = 1;
};

class FakeFileDialogs final : public FileDialogs {
 public:
  std::optional<std::string> ChooseOpen(const FileDialogOptions& o) override {
    opened.push_back(o);
    return openResult;
  }
  std::optional<std::string> ChooseSave(const FileDialogOptions& o) override {
    saved.push_back(o);
    return saveResult;
  }
  std::optional<std::string> openResult;
  std::optional<std::string> saveResult;
  std::vector<FileDialogOptions> opened;
  std::vector<FileDialogOptions> saved;
};

class FakeFonts final : public Fonts {
 public:
  // As fontconfig answers: a listed family, or an alias to a listed family that is not the
  // fallback of unknown names.
  bool FaceInstalled(const std::string& face) const override {
    // Example: with aliases {"Arial" → "Liberation Sans"} and Liberation Sans listed, "Arial" is
    // installed. An alias that resolves to fallback counts as not installed even when the fallback
    // is listed.
    const auto listed = [this](const std::string& name) {
      return std::find(families.begin(), families.end(), name) != families.end();
    };
    if (face.empty()) return false;
    if (listed(face)) return true;
    const auto alias = aliases.find(face);
    return alias != aliases.end() && alias->second != fallback && listed(alias->second);
  }
  std::optional<int> AddPrivateFont(const std::string& path) override {
    added.push_back(path);
    // The path is recorded even when adding fails; a success always returns handle 7.
    return addable ? std::optional<int>(7) : std::nullopt;
  }
  void RemovePrivateFont(int handle) override { removed.push_back(handle); }

  std::vector<std::string> families;
  std::map<std::string, std::string> aliases;
  std::string fallback = "DejaVu Sans";
  bool addable = false;
  std::vector<std::string> added;
  std::vector<int> removed;
};

class FakeShell final : public Shell {
 public:
  bool OpenAddress(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
};

class FakeMessageBox final : public PlainMessageBox {
 public:
  void Show(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

class FakeInstanceChannel final : public InstanceChannel {
 public:
  InstanceClaim TryBecomePrimary() override { return claim; }
  bool Listen() override {
    listening = true;
    return true;
  }
  void SetMessageHandler(std::function<void(const InstanceMessage&)> h) override {
    handler = std::move(h);
  }
  void SetRequestHandler(std::function<InstanceReply(const InstanceMessage&)> h) override {
    requestHandler = std::move(h);
  }
  bool Send(int number, std::uint16_t tag16, std::uint32_t tag32) override {
    // Records every message, whether or not it is delivered; the return value is taken only from
    // primaryListens.
    sent.push_back({number, {tag16, tag32}});
    return primaryListens;
  }
  bool WaitForPrimaryExit(int timeoutMs) override {
    // Keeps the timeout for checking; -1 means the wait was never called.
    waitedMs = timeoutMs;
    return primaryEnds;
  }
  bool TerminatePrimary() override {
    terminated = true;
    return true;
  }
  void Release() override { released = true; }

  // Tests set these fields before the call to choose the channel's answers.
  InstanceClaim claim = InstanceClaim::Primary;
  bool primaryListens = true;
  bool primaryEnds = true;
  bool listening = false;
  bool terminated = false;
  bool released = false;
  int waitedMs = -1;
  std::vector<InstanceMessage> sent;
  std::function<void(const InstanceMessage&)> handler;
  std::function<InstanceReply(const InstanceMessage&)> requestHandler;
};

}  // namespace qv::test

/*
 * Exposes a skinned window's controls to screen readers through MSAA. Win32Accessibility holds one
 * COM reference to an AccessibleClient, hands it out for WM_GETOBJECT, and turns the core's change
 * notices into WinEvents whose child ids are tree indices plus one. The client answers each query
 * by reading the AccessibleTree it was given, so that tree must stay alive until SetTree replaces
 * it or Disconnect clears it. Default actions are queued on the client and posted to the window,
 * then run when HandleMessage sees the posted message. After Disconnect, the calls that read the
 * window or tree fail with CO_E_OBJNOTCONNECTED, even while a screen reader still holds the
 * object.
 */
#include "platform/win32/win32_accessibility.h"

#include <windows.h>
// windows.h first: oleacc.h needs its types.
#include <oleacc.h>
// The interface ids are taken with __uuidof throughout: oleacc's import library hands out a
// code thunk, not the data, for IID_IAccessible.

#include <cwchar>
#include <deque>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dpi.h"

namespace qv::win32 {
namespace {

// Posted to the window for a default action asked for through the object: the action runs
// from the window's own message loop, so a control that opens a dialog does not hold the
// screen reader's call until the dialog is closed.
constexpr UINT kDefaultActionMessage = WM_APP + 0x2a0;

// A role value not named in the switch falls through to the push button role after it.
long MsaaRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::CheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::RadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case AccessibleRole::PageTab:
      return ROLE_SYSTEM_PAGETAB;
    case AccessibleRole::Slider:
      return ROLE_SYSTEM_SLIDER;
    case AccessibleRole::SpinBox:
      return ROLE_SYSTEM_SPINBUTTON;
    case AccessibleRole::List:
      return ROLE_SYSTEM_LIST;
    case AccessibleRole::ListItem:
      return ROLE_SYSTEM_LISTITEM;
    case AccessibleRole::StaticText:
      return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Edit:
      return ROLE_SYSTEM_TEXT;
    case AccessibleRole::Picture:
      return ROLE_SYSTEM_GRAPHIC;
  }
  return ROLE_SYSTEM_PUSHBUTTON;
}

bool Checkable(AccessibleRole role) {
  return role == AccessibleRole::CheckBox || role == AccessibleRole::RadioButton;
}

// Page tabs and list items are always marked selectable, whatever their selected flag, so a client
// knows selection applies to them.
long MsaaState(const AccessibleNode& node) {
  long s = 0;
  if (node.states.focusable) s |= STATE_SYSTEM_FOCUSABLE;
  if (node.states.focused) s |= STATE_SYSTEM_FOCUSED;
  if (node.states.pressed) s |= STATE_SYSTEM_PRESSED;
  if (node.states.checked) s |= STATE_SYSTEM_CHECKED;
  if (node.states.disabled) s |= STATE_SYSTEM_UNAVAILABLE;
  if (node.states.selected) s |= STATE_SYSTEM_SELECTED;
  if (node.role == AccessibleRole::PageTab || node.role == AccessibleRole::ListItem) {
    s |= STATE_SYSTEM_SELECTABLE;
  }
  return s;
}

// The BSTR is allocated with the exact length, so embedded nulls are kept. Ownership passes to the
// COM caller. A failed allocation leaves *out null and reports E_OUTOFMEMORY.
HRESULT Text(const std::wstring& text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Stores a long as VT_I4. Child ids use this form, and so do the role and state values, which MSAA
// returns the same way.
void SetChild(VARIANT* v, long id) {
  v->vt = VT_I4;
  v->lVal = id;
}

// The children as child ids, for AccessibleChildren and other clients that enumerate.
class ChildEnumerator final : public IEnumVARIANT {
 public:
  // `position` is how many ids have been handed out already; ids count from 1, so the next id is
  // position + 1.
  ChildEnumerator(long count, long position) : count_(count), position_(position) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IEnumVARIANT)) {
      *out = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  // Fills at most `wanted` slots. With count 3, position 1 and wanted 5, it writes ids 2 and 3,
  // sets fetched to 2 and returns S_FALSE because fewer than asked were given.
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
    if (out == nullptr) return E_POINTER;
    ULONG n = 0;
    for (; n < wanted && position_ < count_; ++n) {
      VariantInit(&out[n]);
      SetChild(&out[n], ++position_);
    }
    if (fetched != nullptr) *fetched = n;
    return n == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG n) override {
    const long room = count_ - position_;
    // A skip past the end clamps to the end and reports S_FALSE.
    if (static_cast<long>(n) > room) {
      position_ = count_;
      return S_FALSE;
    }
    position_ += static_cast<long>(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (out == nullptr) return E_POINTER;
    *out = new ChildEnumerator(count_, position_);
    return S_OK;
  }

 private:
  // Starts at 1: the creator holds the first reference.
  LONG refs_ = 1;
  long count_;
  long position_;
};

}  // namespace

// The window's client. It holds no data of its own: every answer reads the core's tree, so a
// rename or a new value is seen at once.
class AccessibleClient final : public IAccessible, public IEnumVARIANT {
 public:
  // hwnd_ becomes null only through Disconnect, which is what every CO_E_OBJNOTCONNECTED check
  // tests.
  explicit AccessibleClient(HWND hwnd) : hwnd_(hwnd) {}

  void SetTree(AccessibleTree* tree) {
    tree_ = tree;
    // Queued actions are dropped because their indices refer to the old tree.
    pending_.clear();
  }
  void Disconnect() {
    // Only the links to the window and tree are cut; the object itself lives until the last client
    // releases it.
    hwnd_ = nullptr;
    tree_ = nullptr;
    pending_.clear();
  }
  [[nodiscard]] HWND Window() const { return hwnd_; }

  // The action posted by accDoDefaultAction: still done only when the control at that place is
  // the one that was asked for (the page may have changed in between).
  void RunPendingAction() {
    if (pending_.empty()) return;
    // Each posted message takes one queued action, oldest first, matching the order in which they
    // were posted.
    const Pending p = pending_.front();
    pending_.pop_front();
    // After Disconnect or before a tree is set, the action is dropped.
    if (tree_ == nullptr) return;
    const AccessibleNode* node = tree_->Child(p.index);
    // Comparing the name as well as the index keeps a changed page from receiving an action meant
    // for a different control.
    if (node != nullptr && node->name == p.name) (void)tree_->DoDefaultAction(p.index);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IUnknown and IDispatch both resolve to the IAccessible base, so the identity pointer is the
    // same for every request; IEnumVARIANT needs the second base's vtable.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
        riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (riid == __uuidof(IEnumVARIANT)) {
      *out = static_cast<IEnumVARIANT*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: no type information; clients call the vtable.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // The parent is the system's standard object for the window itself.
    return AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                      reinterpret_cast<void**>(out));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
    if (out == nullptr) return E_POINTER;
    *out = 0;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    *out = Count();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // CHILDID_SELF names this object, not a child, so it cannot be fetched as one.
    if (IsSelf(child)) return E_INVALIDARG;
    // Controls are simple elements: the client speaks to them through this object.
    return NodeOf(child) != nullptr ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // The client is named by the tree's window name. With no tree it answers S_FALSE with a null
    // name.
    if (IsSelf(child))
      return tree_ != nullptr ? Text(WideFromUtf8(tree_->WindowName()), out) : S_FALSE;
    const AccessibleNode* node = NodeOf(child);
    if (node == nullptr) return E_INVALIDARG;
    return Text(WideFromUtf8(node->name), out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
    const AccessibleNode* node = NodeOf(child);
    if (node == nullptr) return E_INVALIDARG;
    // Only nodes that carry a value report one, as decimal text: a value of 42 is read as "42".
    if (!node->value) return DISP_E_MEMBERNOTFOUND;
    return Text(std::to_wstring(node->value->value), out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return NoText(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // The object itself always reports the client role; children map through MsaaRole.
    if (IsSelf(child)) {
      SetChild(out, ROLE_SYSTEM_CLIENT);
      return S_OK;
    }
    const AccessibleNode* node = NodeOf(child);
    if (node == nullptr) return E_INVALIDARG;
    SetChild(out, MsaaRole(node->role));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) {
      // The client is always focusable. Focus, visibility and enabled state are read live from the
      // window.
      long s = STATE_SYSTEM_FOCUSABLE;
      if (GetFocus() == hwnd_) s |= STATE_SYSTEM_FOCUSED;
      if (!IsWindowVisible(hwnd_)) s |= STATE_SYSTEM_INVISIBLE;
      if (!IsWindowEnabled(hwnd_)) s |= STATE_SYSTEM_UNAVAILABLE;
      SetChild(out, s);
      return S_OK;
    }
    const AccessibleNode* node = NodeOf(child);
    if (node == nullptr) return E_INVALIDARG;
    SetChild(out, MsaaState(*node));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return NoText(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return NoText(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // With the keyboard focus outside this window and its child windows, no focus is reported:
    // S_FALSE with an empty VARIANT.
    if (GetFocus() != hwnd_ && !IsChild(hwnd_, GetFocus())) return S_FALSE;
    const int focused = tree_ != nullptr ? tree_->FocusedChild() : -1;
    // The tree's index becomes a child id. An index of -1 means no control has focus, so the
    // client itself is reported.
    SetChild(out, focused >= 0 ? focused + 1 : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    // No selection is reported; the answer is always S_FALSE with an empty VARIANT.
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    const AccessibleNode* node = IsSelf(child) ? nullptr : NodeOf(child);
    // Separates asking about the client, which has no action, from asking about an id that matches
    // no control.
    if (node == nullptr) return IsSelf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    if (!node->hasAction) return DISP_E_MEMBERNOTFOUND;
    // The words the system's own controls use for these actions.
    return Text(Checkable(node->role) ? (node->states.checked ? L"Uncheck" : L"Check") : L"Press",
                out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // NodeOf succeeding also guarantees tree_ is set for the call below.
    if (IsSelf(child) || NodeOf(child) == nullptr) return E_INVALIDARG;
    // Only taking focus is supported; selection flags without SELFLAG_TAKEFOCUS are refused.
    if ((flags & SELFLAG_TAKEFOCUS) == 0) return DISP_E_MEMBERNOTFOUND;
    // Child id minus one is the tree index: child id 1 is control 0.
    return tree_->SetFocus(child.lVal - 1) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* width, long* height,
                                        VARIANT child) override {
    // All four outputs are required, and they are zeroed before any failure.
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *x = *y = *width = *height = 0;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) {
      RECT r{};
      GetClientRect(hwnd_, &r);
      // Maps the client rectangle's two corner points to screen coordinates, which is what MSAA
      // clients expect.
      MapWindowPoints(hwnd_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
      *x = r.left;
      *y = r.top;
      *width = r.right - r.left;
      *height = r.bottom - r.top;
      return S_OK;
    }
    const AccessibleNode* node = NodeOf(child);
    if (node == nullptr) return E_INVALIDARG;
    // The core places controls in coordinates of 96 DPI; clients ask in the screen's pixels.
    const double scale = DpiScale(WindowDpi(hwnd_));
    const PixelRect& r = node->screenRect;
    *x = ToPixels(r.left, scale);
    *y = ToPixels(r.top, scale);
    *width = ToPixels(r.right, scale) - *x;
    *height = ToPixels(r.bottom, scale) - *y;
    return S_OK;
  }
  // Reading order: next and previous (and the directions, which a skin's free layout gives no
  // better answer to) step through the children; first and last from the window.
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    const long count = Count();
    long to = 0;
    // From the client itself, only first and last child move. Other directions leave `to` at 0,
    // which the range check below turns into S_FALSE. With no children, first child gives 1, which
    // is past a count of 0.
    if (IsSelf(start)) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
    } else {
      if (NodeOf(start) == nullptr) return E_INVALIDARG;
      switch (direction) {
        case NAVDIR_NEXT:
        case NAVDIR_RIGHT:
        case NAVDIR_DOWN:
          // Moving next from the last of 3 children gives 4, which the range check rejects with
          // S_FALSE.
          to = start.lVal + 1;
          break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_LEFT:
        case NAVDIR_UP:
          to = start.lVal - 1;
          break;
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD:
          return E_INVALIDARG;  // a simple element has no children
        default:
          return E_INVALIDARG;
      }
    }
    // Any target outside 1..count means there is nowhere to go: S_FALSE with an empty VARIANT.
    if (to < 1 || to > count) return S_FALSE;
    SetChild(out, to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // The last of overlapping controls is the one drawn on top.
    const double scale = DpiScale(WindowDpi(hwnd_));
    // Searches from the last child down so that the topmost of overlapping controls wins. With no
    // tree, Count is 0 and the loop does not run.
    for (long id = Count(); id >= 1; --id) {
      const AccessibleNode* node = tree_->Child(static_cast<int>(id - 1));
      const PixelRect& r = node->screenRect;
      // The point is in screen pixels, and each edge is scaled the same way as in accLocation.
      // Right and bottom edges are exclusive.
      if (x >= ToPixels(r.left, scale) && x < ToPixels(r.right, scale) &&
          y >= ToPixels(r.top, scale) && y < ToPixels(r.bottom, scale)) {
        SetChild(out, id);
        return S_OK;
      }
    }
    // A point in the client area but on no control hits the client itself; a point outside it hits
    // nothing, so the answer is S_FALSE.
    RECT client{};
    GetClientRect(hwnd_, &client);
    MapWindowPoints(hwnd_, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    const POINT at{x, y};
    if (!PtInRect(&client, at)) return S_FALSE;
    SetChild(out, CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
    const AccessibleNode* node = NodeOf(child);
    if (node == nullptr) return E_INVALIDARG;
    // Controls that are disabled, or that have no action, refuse the request before anything is
    // queued.
    if (!node->hasAction || node->states.disabled) return DISP_E_MEMBERNOTFOUND;
    // The index and name are stored as they are now, so RunPendingAction can check that the same
    // control is still there.
    pending_.push_back({static_cast<int>(child.lVal - 1), node->name});
    // If posting fails, the entry is taken back out so that queued entries and posted messages
    // stay one to one.
    if (!PostMessageW(hwnd_, kDefaultActionMessage, 0, 0)) {
      pending_.pop_back();
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR text) override {
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    const AccessibleNode* node = IsSelf(child) ? nullptr : NodeOf(child);
    // Only a child that carries a value accepts one; the client itself and a null string are
    // invalid arguments.
    if (node == nullptr || text == nullptr) return E_INVALIDARG;
    if (!node->value) return DISP_E_MEMBERNOTFOUND;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    // The whole string must be a base-10 integer: "12" is accepted, while "", "12a" and "12 " are
    // rejected.
    if (end == text || *end != L'\0') return E_INVALIDARG;
    // The tree decides whether the value is taken; a refusal is reported as E_FAIL.
    return tree_->SetValue(static_cast<int>(child.lVal - 1), static_cast<int>(value)) ? S_OK
                                                                                      : E_FAIL;
  }

  // IEnumVARIANT: the children in reading order, as child ids.
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
    // Uses a temporary enumerator built over the current count and position, then advances
    // position_ by what it fetched. The count is read fresh on every call, so the walk follows the
    // tree as it changes.
    if (fetched != nullptr) *fetched = 0;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    ChildEnumerator view(Count(), position_);
    ULONG n = 0;
    const HRESULT hr = view.Next(wanted, out, &n);
    position_ += static_cast<long>(n);
    if (fetched != nullptr) *fetched = n;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG n) override {
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // Same clamping as ChildEnumerator::Skip, but measured against the live count.
    const long room = Count() - position_;
    if (static_cast<long>(n) > room) {
      position_ = Count();
      return S_FALSE;
    }
    position_ += static_cast<long>(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    *out = new ChildEnumerator(Count(), position_);
    return S_OK;
  }

 private:
  // A default action waiting to run: the tree index and the control's name at the time it was
  // asked for.
  struct Pending {
    int index = 0;
    std::string name;
  };

  // Only a VT_I4 holding CHILDID_SELF means the object itself. Other VARIANT types are neither
  // self nor a child, so they end as E_INVALIDARG.
  static bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
  }
  [[nodiscard]] long Count() const { return tree_ != nullptr ? tree_->ChildCount() : 0; }
  // Maps child ids 1..n to indices 0..n-1. An id below 1 or a non-VT_I4 VARIANT gives no node.
  [[nodiscard]] const AccessibleNode* NodeOf(const VARIANT& child) const {
    if (tree_ == nullptr || child.vt != VT_I4 || child.lVal < 1) return nullptr;
    return tree_->Child(static_cast<int>(child.lVal - 1));
  }
  // Shared by description, help and keyboard shortcut, none of which any control has. It still
  // validates the child so that bad ids get E_INVALIDARG.
  HRESULT NoText(const VARIANT& child, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (hwnd_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child) && NodeOf(child) == nullptr) return E_INVALIDARG;
    return DISP_E_MEMBERNOTFOUND;
  }

  LONG refs_ = 1;
  HWND hwnd_;
  AccessibleTree* tree_ = nullptr;
  long position_ = 0;  // of the enumeration
  std::deque<Pending> pending_;
};

// The client starts with reference count 1, and that reference belongs to client_.
Win32Accessibility::Win32Accessibility(void* hwnd)
    : client_(new AccessibleClient(static_cast<HWND>(hwnd))) {
  // LresultFromObject marshals the object through COM, which the window's thread must have
  // joined; a thread that already did keeps its own apartment.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE means the thread had already joined the same apartment. Both outcomes need a matching
  // CoUninitialize; a failure such as a different apartment mode does not.
  comJoined_ = hr == S_OK || hr == S_FALSE;
}

Win32Accessibility::~Win32Accessibility() {
  // Disconnecting before releasing makes a screen reader that still holds the object get
  // CO_E_OBJNOTCONNECTED instead of reading a window or tree that is going away.
  client_->Disconnect();
  client_->Release();
  if (comJoined_) CoUninitialize();
}

void Win32Accessibility::SetTree(AccessibleTree* tree) {
  client_->SetTree(tree);
  if (client_->Window() != nullptr) {
    // EVENT_OBJECT_REORDER tells clients that the whole set of children must be read again.
    NotifyWinEvent(EVENT_OBJECT_REORDER, client_->Window(), OBJID_CLIENT, CHILDID_SELF);
  }
}

void Win32Accessibility::Notify(AccessibleChange change, int index) {
  HWND hwnd = client_->Window();
  if (hwnd == nullptr) return;
  // An index of -1 refers to the client itself; index 0 is child id 1.
  const LONG child = index >= 0 ? index + 1 : CHILDID_SELF;
  switch (change) {
    case AccessibleChange::Focus:
      NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, child);
      break;
    case AccessibleChange::State:
      NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, child);
      break;
    case AccessibleChange::Value:
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, child);
      break;
    case AccessibleChange::Name:
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, child);
      break;
    case AccessibleChange::Children:
      // A change of children always refers to the client as a whole, whatever the index.
      NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd, OBJID_CLIENT, CHILDID_SELF);
      break;
  }
}

bool Win32Accessibility::HandleMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam, std::intptr_t& result) {
  // Only the client's object id is answered; the window and other ids return false so the caller's
  // own handling deals with them. lParam is compared as a 32-bit LONG because object ids are
  // 32-bit values.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT &&
      client_->Window() != nullptr) {
    // LresultFromObject takes its own reference, so client_ keeps the one this object holds.
    result = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(client_));
    return true;
  }
  if (message == kDefaultActionMessage) {
    // One posted message runs exactly one queued action.
    client_->RunPendingAction();
    result = 0;
    return true;
  }
  return false;
}

void Win32Accessibility::Disconnect() {
  // Safe to call before destruction: the destructor's second Disconnect only clears fields that
  // are already null.
  client_->Disconnect();
}

}  // namespace qv::win32

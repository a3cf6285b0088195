/*
 * Four hooks on one thread put the skin's drawing around single messages instead of replacing
 * window procedures for good. For a sent message, the hook before the call attaches the skin and
 * the hook after it detaches it, both deciding through NeedsSkin; a queued paint gets the whole
 * sequence inside the get-message hook. New controls are recoloured or converted once their
 * WM_CREATE has been handled. Converted buttons keep their check state in their user data, updated
 * on clicks, and get their dialog keys from the message-filter hook. InstallSkinHooks has to run
 * on the thread whose windows are to be skinned.
 */
#include "skin/hooks.h"

#include <commctrl.h>

#include <vector>

#include "skin/draw.h"
#include "skin/registry.h"
#include "skin/skin.h"

namespace {

// Hook codes the hooks act on: HC_ACTION and HC_NOREMOVE. Any other code is passed on.
bool ActionCode(int code) {
  return code == HC_ACTION || code == HC_NOREMOVE;
}

// Handles of the four hooks, in installation order; null when not installed.
enum HookSlot { kCallWndProcRet, kCallWndProc, kGetMessage, kMsgFilter, kHookCount };
// Each hook procedure passes its own slot to CallNextHookEx, so the enum order and the
// installation must agree.
HHOOK hooks[kHookCount] = {};

// Whether the system is earlier than Windows Vista, read once.
bool SystemBeforeVista() {
  static int before = -1;
  if (before < 0) {
    // GetVersionExW needs the size field set before the call. If it fails, the cached answer is 0,
    // meaning Vista or later.
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);  // 276 bytes
    before = (GetVersionExW(&version) && version.dwMajorVersion < 6) ? 1 : 0;
  }
  return before == 1;
}

// A failed query counts as animation being on.
bool MenuAnimationOff() {
  BOOL animation = FALSE;
  return SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &animation, 0) && !animation;
}

uint32_t StyleOf(HWND window) {
  return uint32_t(GetWindowLongW(window, GWL_STYLE));
}

uintptr_t UserDataOf(HWND window) {
  return uintptr_t(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool ParentIsCtrlNotifySink(HWND button) {
  HWND parent = GetParent(button);
  if (!parent)
    return false;
  WCHAR name[kSkinClassNameChars + 1] = {};
  GetClassNameW(parent, name, kSkinClassNameChars + 1);
  return IsCtrlNotifySinkName(reinterpret_cast<const char16_t*>(name));
}

// Gives a control the skin's colours or owner-drawn parts as it is created.
void AdjustNewControl(HWND window) {
  // Read once, before any change, so that the button's new user data and new style both derive
  // from the style it was created with.
  const uint32_t style = StyleOf(window);
  switch (SkinClassOf(window)) {
    case SkinClass::ListView:
      // Control and text background get the same colour, so item texts don't stand in boxes of
      // another shade.
      SendMessageW(window, LVM_SETBKCOLOR, 0, LPARAM(SkinColor(COLOR_WINDOW)));
      SendMessageW(window, LVM_SETTEXTBKCOLOR, 0, LPARAM(SkinColor(COLOR_WINDOW)));
      SendMessageW(window, LVM_SETTEXTCOLOR, 0, LPARAM(SkinColor(COLOR_WINDOWTEXT)));
      break;
    case SkinClass::TreeView:
      if (style & TVS_HASLINES) {
        SendMessageW(window, TVM_SETBKCOLOR, 0, LPARAM(SkinColor(COLOR_WINDOW)));
        SendMessageW(window, TVM_SETLINECOLOR, 0, LPARAM(SkinColor(COLOR_WINDOWTEXT)));
        SendMessageW(window, TVM_SETTEXTCOLOR, 0, LPARAM(SkinColor(COLOR_WINDOWTEXT)));
      }
      break;
    case SkinClass::Tab:
      // Its items then come to the parent as WM_DRAWITEM, drawn by SkinWindowProc.
      SetWindowLongW(window, GWL_STYLE, LONG(style | TCS_OWNERDRAWFIXED));
      break;
    case SkinClass::Progress:
      // Goes first because a progress bar with a visual style ignores PBM_SETBKCOLOR.
      RemoveVisualStyle(window);
      SendMessageW(window, PBM_SETBKCOLOR, 0, LPARAM(SkinColor(COLOR_WINDOW)));
      break;
    case SkinClass::Button:
      if (!ButtonWantsConversion(style) || IsExcludedFromSkin(window) ||
          ParentIsCtrlNotifySink(window))
        break;
      {
        const uintptr_t userData = UserDataOf(window);
        const uintptr_t converted = ConvertedButtonUserData(style, userData);
        if (converted != userData)
          SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(converted));
      }
      SetWindowLongW(window, GWL_STYLE, LONG(ConvertedButtonStyle(style)));
      break;
    default:
      break;
  }
}

// A click on a converted push-like button: its check state (and its radio group's)
// changes before the parent sees the click.
void UpdateClickedCheckState(HWND button) {
  // Menu commands also arrive as WM_COMMAND with a high word of 0, the value of BN_CLICKED, but
  // with no window handle; the null test drops them.
  if (!button || !IsConvertedPushLikeButton(button))
    return;
  const uintptr_t userData = UserDataOf(button);
  if (!UserDataHoldsCheckState(userData))
    return;
  // A radio button is not toggled: a click chooses it for its group, and clicking it again doesn't
  // clear it.
  if (UserDataIsRadio(userData)) {
    CheckRadioGroup(button, UserDataBase(userData), false);
    return;
  }
  SetWindowLongPtrW(button, GWLP_USERDATA, LONG_PTR(ToggledUserData(userData)));
  InvalidateRect(button, nullptr, TRUE);
}

LRESULT CALLBACK CallWndProcRetHook(int code, WPARAM wParam, LPARAM lParam) {
  // Runs after the window procedure has returned, so on WM_CREATE the control is ready for the
  // messages AdjustNewControl sends.
  if (skinScheme != 0 && ActionCode(code)) {
    const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (sent->message == WM_CREATE) {
      AdjustNewControl(sent->hwnd);
    } else if (NeedsSkin(sent->hwnd, sent->message)) {
      DetachSkin(sent->hwnd);
    } else if (RegistryPreviousProc(skinRegistry, uintptr_t(sent->hwnd)) && !IsWindow(sent->hwnd)) {
      // Destroyed while a skinned message was pending: its handle may be reused by a
      // new window, which must not inherit the old window's entry.
      skinRegistry.entries.erase(uintptr_t(sent->hwnd));
    }
  }
  return CallNextHookEx(hooks[kCallWndProcRet], code, wParam, lParam);
}

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  // The scheme isn't tested here: NeedsSkin does it for the skin, while converted buttons have to
  // keep their check state under every scheme.
  if (ActionCode(code)) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (NeedsSkin(sent->hwnd, sent->message))
      AttachSkin(sent->hwnd);
    if (sent->message == WM_COMMAND && HIWORD(sent->wParam) == BN_CLICKED)
      UpdateClickedCheckState(reinterpret_cast<HWND>(sent->lParam));
  }
  return CallNextHookEx(hooks[kCallWndProc], code, wParam, lParam);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (message->message == WM_PAINT && ActionCode(code) && NeedsSkin(message->hwnd, WM_PAINT)) {
      // Queued paints never pass the call-window-procedure hooks: paint here, through
      // SkinWindowProc, and let the later dispatch do nothing.
      const LRESULT result = CallNextHookEx(hooks[kGetMessage], code, wParam, lParam);
      // CallWindowProcW doesn't pass the sent-message hooks, so attaching and detaching are done
      // by hand. The procedure is read after AttachSkin to pick up the one then in place. The
      // other hooks were called first, so they saw WM_PAINT before it becomes WM_NULL.
      HWND window = message->hwnd;
      AttachSkin(window);
      WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
      CallWindowProcW(current, window, WM_PAINT, message->wParam, message->lParam);
      DetachSkin(window);
      message->message = WM_NULL;
      return result;
    }
    if (skinScheme == kDarkSkinScheme &&
        (message->message == WM_MOUSEMOVE || message->message == WM_LBUTTONUP) &&
        SkinClassOf(message->hwnd) == SkinClass::ScrollBar) {
      // The skinned scroll bar repaints its thumb as the mouse drags it and on release.
      InvalidateRect(message->hwnd, nullptr, FALSE);
    }
  }
  return CallNextHookEx(hooks[kGetMessage], code, wParam, lParam);
}

BOOL CALLBACK FindMnemonicButton(HWND child, LPARAM key) {
  // Returning TRUE moves on to the next child; FALSE after a match ends the search, so only the
  // first matching button is clicked.
  if (!IsWindowVisible(child) || SkinClassOf(child) != SkinClass::Button)
    return TRUE;
  WCHAR caption[60] = {};
  // Holds 59 characters and the terminator; a mnemonic further along the caption isn't found.
  GetWindowTextW(child, caption, 60);
  if (!CaptionHasMnemonic(reinterpret_cast<const char16_t*>(caption), int(key)))
    return TRUE;
  // Goes to the button's direct parent, since the enumeration also visits nested children. As a
  // sent WM_COMMAND it passes CallWndProcHook, which updates the button's check state first.
  SendMessageW(GetParent(child), WM_COMMAND, MAKEWPARAM(LOWORD(GetDlgCtrlID(child)), BN_CLICKED),
               LPARAM(child));
  return FALSE;
}

// Keys of a converted button in a dialog: the dialog manager hands them all to the
// button (it wants all keys), so the button's click, Escape and the mnemonics of its
// siblings are done here.
void OnConvertedButtonKey(const MSG& message) {
  const WPARAM key = message.wParam;
  // A point inside the button, so that the release counts as a click on it. Key down and key up
  // become mouse down and up, and the button looks pressed while the key is held.
  const LPARAM atOneOne = MAKELPARAM(1, 1);
  if (message.message == WM_KEYUP) {
    if (key == VK_SPACE || key == VK_RETURN)
      SendMessageW(message.hwnd, WM_LBUTTONUP, 0, atOneOne);
    return;
  }
  if (key == VK_SPACE || key == VK_RETURN) {
    SendMessageW(message.hwnd, WM_LBUTTONDOWN, 0, atOneOne);
  } else if (key == VK_ESCAPE) {
    // Offers IDCANCEL to each ancestor in turn until one answers with a nonzero result, so a
    // dialog further out can still close.
    for (HWND ancestor = GetParent(message.hwnd); ancestor; ancestor = GetParent(ancestor)) {
      if (SendMessageW(ancestor, WM_COMMAND, IDCANCEL, LPARAM(message.hwnd)))
        break;
    }
  } else if (key >= 'A' && key <= 'Z') {
    // Virtual-key codes of letters equal their capital ASCII codes, so the key serves directly as
    // the character to look for.
    EnumChildWindows(GetParent(message.hwnd), FindMnemonicButton, LPARAM(key));
  }
}

LRESULT CALLBACK MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) {
    // The message is only read, never changed; whether it is consumed is left to the next hook's
    // result.
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if ((message->message == WM_KEYDOWN || message->message == WM_KEYUP) &&
        IsConvertedButton(message->hwnd))
      OnConvertedButtonKey(*message);
  }
  return CallNextHookEx(hooks[kMsgFilter], code, wParam, lParam);
}

}  // namespace

SkinClass SkinClassOf(HWND window) {
  // GetClassNameW cuts longer names to fit, so the classifier sees at most kSkinClassNameChars
  // characters. A null window or a failed call gives Other.
  WCHAR name[kSkinClassNameChars + 1] = {};
  if (!window || !GetClassNameW(window, name, kSkinClassNameChars + 1))
    return SkinClass::Other;
  return ClassifySkinClassName(reinterpret_cast<const char16_t*>(name));
}

bool IsExcludedFromSkin(HWND window) {
  if (SystemBeforeVista() || !window || skinScheme != kDarkSkinScheme)
    return false;
  // The climb starts at the window itself and the nearest dialog decides; dialogs further out are
  // not asked.
  for (HWND w = window; w; w = GetParent(w)) {
    if (SkinClassOf(w) == SkinClass::Dialog)
      return DialogStyleExcludesSkin(StyleOf(w));
  }
  return false;
}

// Asked for every sent message, so the cheap tests on scheme and message come before any query to
// the window. Owner-draw messages are accepted whatever the window's class, and the two colour
// families go on to NeedsSkinFor for any class.
bool NeedsSkin(HWND window, UINT message) {
  if (skinScheme == 0)
    return false;
  const SkinMessageFamily family = SkinFamilyOf(message);
  if (family == SkinMessageFamily::None)
    return false;
  if (family == SkinMessageFamily::DrawItem)
    return true;
  SkinWindowFacts facts = {};
  facts.windowClass = SkinClassOf(window);
  const bool anyClass =
      family == SkinMessageFamily::CtlColorWindow || family == SkinMessageFamily::CtlColorFace;
  if (facts.windowClass == SkinClass::Other && !anyClass)
    return false;
  facts.style = StyleOf(window);
  facts.exStyle = uint32_t(GetWindowLongW(window, GWL_EXSTYLE));
  facts.enabled = IsWindowEnabled(window) != FALSE;
  // The climb through the parents is skipped for GetDlgCode, and the menu setting is queried only
  // when a menu's background is erased.
  facts.excluded = family != SkinMessageFamily::GetDlgCode && IsExcludedFromSkin(window);
  facts.menuAnimationOff = facts.windowClass == SkinClass::Menu &&
                           family == SkinMessageFamily::EraseBackground && MenuAnimationOff();
  return NeedsSkinFor(facts, message);
}

bool IsConvertedButton(HWND window) {
  return window && SkinClassOf(window) == SkinClass::Button &&
         IsConvertedButtonStyle(StyleOf(window));
}

bool IsConvertedPushLikeButton(HWND window) {
  return window && SkinClassOf(window) == SkinClass::Button &&
         IsConvertedPushLikeStyle(StyleOf(window));
}

// Walks all siblings from the first in z-order, `chosen` included. Windows that aren't buttons are
// recorded too, which keeps both vectors parallel: the index in each update then finds its handle.
void CheckRadioGroup(HWND chosen, uintptr_t base, bool updateNow) {
  std::vector<HWND> windows;
  std::vector<SkinSibling> siblings;
  size_t chosenIndex = 0;
  for (HWND w = GetWindow(chosen, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == chosen)
      chosenIndex = windows.size();
    windows.push_back(w);
    siblings.push_back(SkinSibling{SkinClassOf(w) == SkinClass::Button, StyleOf(w)});
  }
  for (const SkinCheckUpdate& update : RadioGroupUpdates(siblings, chosenIndex, base)) {
    HWND button = windows[update.index];
    SetWindowLongPtrW(button, GWLP_USERDATA, LONG_PTR(update.userData));
    InvalidateRect(button, nullptr, TRUE);
    // Without `updateNow` the repaint waits for the next WM_PAINT.
    if (updateNow)
      UpdateWindow(button);
  }
}

// The module handle is null because the procedures and the thread belong to this process. A failed
// hook leaves null in its slot. Call RemoveSkinHooks before installing again, or the old handles
// are overwritten and can't be unhooked.
void InstallSkinHooks() {
  const DWORD thread = GetCurrentThreadId();
  hooks[kCallWndProcRet] =
      SetWindowsHookExW(WH_CALLWNDPROCRET, CallWndProcRetHook, nullptr, thread);
  hooks[kCallWndProc] = SetWindowsHookExW(WH_CALLWNDPROC, CallWndProcHook, nullptr, thread);
  hooks[kGetMessage] = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, thread);
  hooks[kMsgFilter] = SetWindowsHookExW(WH_MSGFILTER, MsgFilterHook, nullptr, thread);
}

void RemoveSkinHooks() {
  // Clearing each slot by reference makes a second call do nothing.
  for (HHOOK& hook : hooks) {
    if (hook)
      UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
}

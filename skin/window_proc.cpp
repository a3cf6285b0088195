/*
 * Handles a message for a window whose procedure has been replaced: SkinWindowProc looks up the
 * replaced procedure, sorts the message into a family and hands both to that family's handler. A
 * handler answers in the palette's colours, lets the replaced procedure run first and draws over
 * its result, or passes the message on. The choices come from the window-free functions of
 * skin_rules.h, fed with the window's class and styles as they are at that moment. Nothing is
 * remembered here between messages: the check state of a converted push-like button lives in the
 * window's user data, which OnSetCheck writes and OnGetCheck and the button drawing read.
 */
#include "skin/window_proc.h"

#include <commctrl.h>

#include <algorithm>

#include "shell/resource_images.h"
#include "skin/draw.h"
#include "skin/hooks.h"
#include "skin/paint.h"
#include "skin/registry.h"
#include "skin/skin.h"

namespace {

// Goes through CallWindowProcW rather than a direct call, because a window procedure value may be
// a handle that only this function can resolve. Without a previous procedure the answer is 0 and
// DefWindowProcW is not tried.
LRESULT PassOn(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam) : 0;
}

uint32_t StyleOf(HWND window) {
  return uint32_t(GetWindowLongW(window, GWL_STYLE));
}

uint32_t ExStyleOf(HWND window) {
  return uint32_t(GetWindowLongW(window, GWL_EXSTYLE));
}

uintptr_t UserDataOf(HWND window) {
  return uintptr_t(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A menu window's frame on its window DC: a raised edge and a highlight/shadow ring.
void DrawMenuFrame(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC dc = GetWindowDC(window);
  // The window DC has its origin at the window's top-left corner, so the edge starts at 0, 0. The
  // ring lies 2 pixels further in on each side: for a 100 x 60 menu it starts at 2, 2 and measures
  // 96 x 56.
  DrawSkinEdge(dc, 0, 0, width, height, kEdgeRaised, kSidesAll);
  DrawFrame3d(dc, 2, 2, width - 4, height - 4, SkinColor(kColourHighlight),
              SkinColor(kColourShadow));
  ReleaseDC(window, dc);
}

// When the window's own procedure answers with something of its own (a brush, or a
// drawing result) rather than the system's default answer, that answer is kept.
bool OwnAnswer(WNDPROC previous,
               HWND window,
               UINT message,
               WPARAM wParam,
               LPARAM lParam,
               LRESULT* answer) {
  if (!previous)
    return false;
  // The default answer is fetched first and the window's own procedure runs last, so what that
  // procedure set on the DC or drew is what remains when its answer is kept. The message is
  // therefore handled twice, and on a true return the caller must not pass it on again.
  const LRESULT standard = DefWindowProcW(window, message, wParam, lParam);
  *answer = CallWindowProcW(previous, window, message, wParam, lParam);
  return KeepOwnColourAnswer(*answer, standard);
}

LRESULT OnColourMessage(WNDPROC previous,
                        HWND window,
                        UINT message,
                        WPARAM wParam,
                        LPARAM lParam,
                        bool windowColours) {
  LRESULT own = 0;
  // A brush chosen by the application wins over the palette; the colours it set on the DC are then
  // left as they are.
  if (OwnAnswer(previous, window, message, wParam, lParam, &own))
    return own;
  HDC dc = HDC(wParam);
  if (windowColours) {
    SetTextColor(dc, SkinColor(kColourWindowText));
    SetBkColor(dc, SkinColor(kColourWindow));
    // With an opaque background mode, list box text would be drawn on a filled box of the
    // background colour; transparent mode lets the brush returned below show behind it.
    if (message == WM_CTLCOLORLISTBOX)
      SetBkMode(dc, TRANSPARENT);
    return LRESULT(SkinBrush(kColourWindow));
  }
  SetTextColor(dc, SkinColor(kColourButtonText));
  SetBkColor(dc, SkinColor(kColourFace));
  return LRESULT(SkinBrush(kColourFace));
}

// The control's own procedure handles the change (and may paint in system colours);
// the skin then repaints it.
LRESULT OnStateChange(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = PassOn(previous, window, message, wParam, lParam);
  // Class and style are read after the call, so a style that the message itself changed already
  // counts. For a static the flags are RDW_INVALIDATE 0x1, RDW_NOERASE 0x20, RDW_FRAME 0x400 and
  // RDW_UPDATENOW 0x100, together 0x521, which repaints before the message returns; without the
  // last flag the repaint waits for the next WM_PAINT.
  const uint32_t flags = StateChangeRedrawFlags(SkinClassOf(window), message, StyleOf(window));
  if (flags)
    RedrawWindow(window, nullptr, nullptr, flags);
  return result;
}

// Gathers the facts a painter needs into one SkinPaint and lets ClientPainterFor pick the painter.
// Painted cases leave the switch with break and end in EndSkinPaint; cases where the replaced
// procedure does the painting return early and skip it. A new painter case has to follow the first
// pattern.
LRESULT OnClientPaint(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const SkinClass windowClass = SkinClassOf(window);
  SkinPaint paint;
  paint.window = window;
  paint.message = message;
  paint.wParam = wParam;
  paint.lParam = lParam;
  paint.previousProc = previous;
  paint.style = StyleOf(window);
  paint.exStyle = ExStyleOf(window);
  paint.enabled = IsWindowEnabled(window) != FALSE;
  switch (ClientPainterFor(windowClass, paint.style)) {
    case SkinPainter::PassOn:
      return PassOn(previous, window, message, wParam, lParam);
    case SkinPainter::MenuFrame: {
      // The menu must paint itself first, since its own painting would otherwise cover the frame.
      const LRESULT result = PassOn(previous, window, message, wParam, lParam);
      DrawMenuFrame(window);
      return result;
    }
    case SkinPainter::GroupBox:
      PaintGroupBox(SkinTargetDc(paint), window, 0);
      break;
    case SkinPainter::CheckBox:
      PaintCheckBox(paint);
      break;
    case SkinPainter::RadioButton:
      PaintRadioButton(paint);
      break;
    case SkinPainter::Static:
      // PaintStatic may decline by returning false; the control then paints itself through its own
      // procedure.
      if (!PaintStatic(paint))
        return PassOn(previous, window, message, wParam, lParam);
      break;
    case SkinPainter::ComboBox:
      PaintComboBox(paint);
      break;
    case SkinPainter::ScrollBar:
      PaintScrollBar(paint);
      break;
    case SkinPainter::Header:
      PaintHeader(paint);
      break;
    case SkinPainter::ListView:
      PaintListView(paint);
      break;
    case SkinPainter::Tab:
      PaintTabControl(paint);
      break;
    case SkinPainter::Trackbar:
      PaintTrackbar(paint);
      break;
    case SkinPainter::Toolbar:
      PaintToolbar(paint);
      break;
    case SkinPainter::StatusBar:
      PaintStatusBar(paint);
      break;
  }
  EndSkinPaint(paint);
  return 1;
}

// Keeps the erase from painting over visible siblings that lie inside the window.
void ExcludeSiblingsInside(HDC dc, HWND window, const RECT& windowRect) {
  HWND parent = GetParent(window);
  if (!parent)
    return;
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The walk starts at the parent's first child and so meets the window itself, which must be
    // skipped: excluding it would leave nothing to erase.
    if (sibling == window || !IsWindowVisible(sibling))
      continue;
    RECT r;
    GetWindowRect(sibling, &r);
    const POINT topLeft = {r.left, r.top};
    const POINT bottomRight = {r.right, r.bottom};
    // Both corners must lie inside, so a sibling that merely overlaps the window is still painted
    // over. PtInRect counts the right and bottom edges as outside: in a window reaching to x =
    // 100, a sibling must end at 99 or less to be excluded.
    if (!PtInRect(&windowRect, topLeft) || !PtInRect(&windowRect, bottomRight))
      continue;
    // Clipping works in the DC's client coordinates, so the screen rectangle is converted first; a
    // RECT is passed as its two corner points.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

LRESULT OnEraseBackground(WNDPROC previous,
                          HWND window,
                          UINT message,
                          WPARAM wParam,
                          LPARAM lParam) {
  const SkinClass windowClass = SkinClassOf(window);
  const uint32_t style = StyleOf(window);
  switch (EraseActionFor(windowClass, style)) {
    case SkinErase::Skip:
      // Nonzero tells the system that the background is done, so it does not ask for another erase
      // at the next paint.
      return 1;
    case SkinErase::InvalidateNoErase:
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case SkinErase::Fill:
      break;
  }
  int colour = kColourFace;
  // A previous procedure other than the list view's class procedure shows that someone else
  // subclassed the control. A nonzero answer from it ends the erase here; with zero, the fill
  // below goes ahead in the window colour.
  if (windowClass == SkinClass::ListView) {
    // A list view subclassed by other code may erase in its own way.
    if (previous && previous != ListViewClassProc() &&
        CallWindowProcW(previous, window, message, wParam, lParam))
      return 1;
    colour = kColourWindow;
  }
  HDC dc = HDC(wParam);
  RECT windowRect;
  GetWindowRect(window, &windowRect);
  // A list view's children are cut out even without WS_CLIPCHILDREN, so the fill doesn't wipe its
  // header, which is a child window.
  if ((style & WS_CLIPCHILDREN) || windowClass == SkinClass::ListView)
    ExcludeVisibleChildren(dc, window);
  if (style & WS_CLIPSIBLINGS)
    ExcludeSiblingsInside(dc, window, windowRect);
  // The size is that of the whole window, measured from the client origin. That is at least as
  // large as the client area, and the DC clips the excess.
  FillSolid(dc, 0, 0, windowRect.right - windowRect.left, windowRect.bottom - windowRect.top,
            SkinColor(colour));
  return 1;
}

LRESULT OnNcPaint(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const SkinNcDecision decision =
      NcPaintActionFor(SkinClassOf(window), StyleOf(window), ExStyleOf(window));
  if (decision.action == SkinNcPaint::PassOn)
    return PassOn(previous, window, message, wParam, lParam);
  if (decision.action == SkinNcPaint::MenuFrame) {
    LRESULT own = 0;
    // OwnAnswer has already run the default and the previous procedure here, so any border they
    // drew is in place and the skin's frame goes on top of it.
    if (OwnAnswer(previous, window, message, wParam, lParam, &own))
      return own;
  }
  if (decision.action == SkinNcPaint::MenuFrame) {
    DrawMenuFrame(window);
    return 1;
  }
  // The previous procedure is not called: the skin's edge is the whole border.
  RECT r;
  GetWindowRect(window, &r);
  HDC dc = GetWindowDC(window);
  DrawSkinEdge(dc, 0, 0, r.right - r.left, r.bottom - r.top, decision.edge, kSidesAll);
  ReleaseDC(window, dc);
  return 1;
}

LRESULT OnGetDlgCode(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsConvertedButton(window))
    return PassOn(previous, window, message, wParam, lParam);
  // The lParam may be null, when the sender only asks for the general code; message and key are
  // then passed as 0. A Tab key-down yields 0, any other query 4.
  const MSG* keyMessage = reinterpret_cast<const MSG*>(lParam);
  return ConvertedButtonDlgCode(keyMessage != nullptr, keyMessage ? keyMessage->message : 0,
                                keyMessage ? uintptr_t(keyMessage->wParam) : 0);
}

LRESULT OnGetCheck(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only converted push-like buttons keep their state in the user data; any other
  // button that reaches here while subclassed answers for itself.
  const uintptr_t userData = UserDataOf(window);
  if (!IsConvertedPushLikeButton(window) || !UserDataHoldsCheckState(userData))
    return PassOn(previous, window, message, wParam, lParam);
  // Type 9 is stored as 9 << 4 = 144, so 144 answers unchecked and 145 checked. An indeterminate
  // 146 also answers unchecked.
  return UserDataChecked(userData) ? BST_CHECKED : BST_UNCHECKED;
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

LRESULT OnSetCheck(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const uintptr_t userData = UserDataOf(window);
  if (UserDataHoldsCheckState(userData)) {
    // Clearing a radio button concerns that button alone, so it takes the same path as a check
    // box. A check box of type 3 goes from 48 to 49 when checked, and a repeated request changes
    // nothing and causes no repaint.
    if (wParam == 0 || !UserDataIsRadio(userData)) {
      const uintptr_t next = CheckedUserData(userData, wParam);
      if (next != userData) {
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(next));
        Repaint(window);
      }
    } else {
      // Checking a radio button also has to clear the others in its group, so the whole group is
      // updated from the base value: with base 144 the chosen button holds 145 and the others 144.
      CheckRadioGroup(window, UserDataBase(userData), true);
    }
  }
  const uint32_t style = StyleOf(window);
  // An ordinary check box or radio button keeps its own state, so its procedure must run before
  // the repaint; repainting first would show the old state. Converted buttons have type 0xB and
  // never match here.
  if (!(style & kButtonPushLike) && IsCheckOrRadioType(style & kButtonTypeMask)) {
    const LRESULT result = PassOn(previous, window, message, wParam, lParam);
    Repaint(window);
    return result;
  }
  return PassOn(previous, window, message, wParam, lParam);
}

LRESULT OnSetStyle(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Dialogs send BM_SETSTYLE to move the default button, for example with type 1. On a converted
  // button that type is replaced by owner-drawn, 0xB; otherwise the button would go back to
  // painting itself.
  const WPARAM requested = IsConvertedButton(window)
                               ? WPARAM(ConvertedButtonRequestedStyle(StyleOf(window), wParam))
                               : wParam;
  return PassOn(previous, window, message, requested, lParam);
}

// The bitmap of a BS_BITMAP button, centred inside its one-pixel frame.
void DrawButtonBitmap(HDC dc, HWND button, const RECT& item, int offset, bool disabled) {
  // The bitmap returned by BM_GETIMAGE still belongs to the button's owner, so it isn't deleted
  // here; only the temporary image list and the greyed copy are.
  HBITMAP bitmap = HBITMAP(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info = {};
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
    return;
  int x = 0, y = 0;
  ButtonBitmapOrigin(ToSkinRect(item), info.bmWidth, info.bmHeight, offset, &x, &y);
  if (!disabled) {
    HIMAGELIST list = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR32, 0, 1);
    if (!list)
      return;
    ImageList_Add(list, bitmap, nullptr);
    ImageList_Draw(list, 0, dc, x, y, ILD_TRANSPARENT);
    ImageList_Destroy(list);
    return;
  }
  HBITMAP grey = MakeGreyedBitmap(bitmap);
  if (!grey)
    return;
  const int innerWidth = item.right - item.left - 2;
  const int innerHeight = item.bottom - item.top - 2;
  // The drawn size is limited to the space inside the frame: on a 40 x 20 item at most 38 x 18
  // pixels are shown, so a larger picture doesn't cover the border.
  DrawStateW(dc, nullptr, nullptr, LPARAM(grey), 0, x, y, std::min(int(info.bmWidth), innerWidth),
             std::min(int(info.bmHeight), innerHeight), DST_BITMAP);
  DeleteObject(grey);
}

// The icon of a BS_ICON button, centred, drawn on the face colour and copied with the
// face colour transparent.
void DrawButtonIcon(HDC dc, HWND button, const RECT& item, int offset, bool disabled) {
  HICON icon = HICON(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0));
  ICONINFO iconInfo = {};
  // GetIconInfo hands out new bitmaps that the caller must delete, which the end of this function
  // does whether or not anything was drawn. The icon itself stays with the button.
  if (!icon || !GetIconInfo(icon, &iconInfo))
    return;
  BITMAP info = {};
  GetObjectW(iconInfo.hbmColor ? iconInfo.hbmColor : iconInfo.hbmMask, sizeof(info), &info);
  const int width = info.bmWidth;
  const int height = info.bmHeight;
  if (width > 0 && height > 0) {
    OffscreenDraw iconDraw(dc, width, height);
    if (iconDraw.ok()) {
      RECT all = {0, 0, width, height};
      FillRect(iconDraw.dc(), &all, SkinBrush(kColourFace));
      DrawStateW(iconDraw.dc(), nullptr, nullptr, LPARAM(icon), 0, 0, 0, width, height,
                 DST_ICON | (disabled ? DSS_DISABLED : 0));
      const int itemWidth = item.right - item.left;
      const int itemHeight = item.bottom - item.top;
      // Centring example: on an item 75 wide, an icon 16 wide starts (75 - 16) / 2 = 29 pixels
      // from the left, or 30 when `offset` is 1. Pixels still in the face colour are left out, so
      // the button face already drawn shows through.
      GdiTransparentBlt(dc, item.left + offset + (itemWidth - width) / 2,
                        item.top + offset + (itemHeight - height) / 2, width, height, iconDraw.dc(),
                        0, 0, width, height, SkinColor(kColourFace));
    }
  }
  if (iconInfo.hbmColor)
    DeleteObject(iconInfo.hbmColor);
  if (iconInfo.hbmMask)
    DeleteObject(iconInfo.hbmMask);
}

void DrawButtonCaption(HDC dc,
                       const WCHAR* text,
                       const RECT& item,
                       uint32_t style,
                       const ButtonItemLook& look) {
  const SkinRect box = ButtonCaptionBox(ToSkinRect(item), style);
  RECT measured = ToRect(box);
  // DrawTextW writes the text's extent back into `measured`, so it works on a copy and `box` stays
  // whole for the placement below.
  DrawTextW(dc, text, -1, &measured, ButtonCaptionMeasureFlags(style));
  RECT r = ToRect(PlaceButtonCaption(box, style, measured.right - measured.left,
                                     measured.bottom - measured.top,
                                     (look.itemState & kItemSelected) != 0));
  // The state comes from `look`, not from the draw request, because a push-like button's caption
  // must not see itself as selected and move.
  const bool disabled = (look.itemState & kItemDisabled) != 0;
  SetTextColor(dc, SkinColor(disabled ? kColourGreyText : kColourButtonText));
  DrawTextW(dc, text, lstrlenW(text), &r, ButtonCaptionDrawFlags(style));
}

// Draws the button in an offscreen bitmap and copies it over in one step, so no half-drawn state
// appears. The order matters: face, then picture or caption, then focus rectangle, each over the
// one before. If the offscreen bitmap can't be made, the button is left undrawn.
void DrawConvertedButton(const DRAWITEMSTRUCT& item) {
  const RECT& rc = item.rcItem;
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  HWND button = item.hwndItem;
  const uint32_t style = StyleOf(button);
  OffscreenDraw offscreen(item.hDC, width, height);
  if (!offscreen.ok())
    return;
  HDC dc = offscreen.dc();
  const ButtonItemLook look = ButtonItemLookFor(item.itemState, style, UserDataOf(button));
  const bool disabled = (item.itemState & kItemDisabled) != 0;
  {
    ScopedSelect font(dc, HGDIOBJ(SendMessageW(button, WM_GETFONT, 0, 0)));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    DrawButtonFace(dc, rc, look.faceFlags);
    WCHAR text[256] = {};
    // A bitmap or icon button leaves `text` empty, which skips the caption below. Otherwise the
    // buffer holds 255 characters and the terminator, and longer captions are cut.
    if (!(style & (kButtonBitmap | kButtonIcon)))
      GetWindowTextW(button, text, 256);
    if (style & kButtonBitmap)
      DrawButtonBitmap(dc, button, rc, look.offset, disabled);
    if (style & kButtonIcon)
      DrawButtonIcon(dc, button, rc, look.offset, disabled);
    if (text[0])
      DrawButtonCaption(dc, text, rc, style, look);
    SetBkMode(dc, previousMode);
  }
  if (look.focusRectangle) {
    RECT focus = {rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
    DrawFocusRect(dc, &focus);
  }
  offscreen.Copy(item.hDC, rc.left, rc.top, width, height, rc.left, rc.top);
}

void DrawTabItem(const DRAWITEMSTRUCT& item) {
  const uint32_t style = StyleOf(item.hwndItem);
  WCHAR text[256] = {};
  TCITEMW tab = {};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  tab.cchTextMax = 255;
  SendMessageW(item.hwndItem, TCM_GETITEMW, item.itemID, LPARAM(&tab));
  // The control may point pszText at its own text instead of filling the buffer, so the caption is
  // read through the returned pointer.
  const WCHAR* caption = tab.pszText ? tab.pszText : text;
  FillRect(item.hDC, &item.rcItem, SkinBrush(kColourFace));
  RECT measured = item.rcItem;
  DrawTextW(item.hDC, caption, -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  const TabTextPlacement place = PlaceTabText(
      ToSkinRect(item.rcItem), measured.right - measured.left, measured.bottom - measured.top,
      (style & TCS_BUTTONS) != 0, (item.itemState & ODS_SELECTED) != 0);
  SetTextColor(item.hDC, SkinColor(kColourButtonText));
  const int previousMode = SetBkMode(item.hDC, TRANSPARENT);
  DrawStateW(item.hDC, nullptr, nullptr, LPARAM(caption), 0, place.x, place.y, place.width,
             place.height, DST_TEXT);
  SetBkMode(item.hDC, previousMode);
}

// WM_DRAWITEM arrives at the parent, so `window` is the parent and the item names the control to
// draw. The mark separates converted buttons from those the application made owner-drawn itself,
// which must still reach the application's own drawing code.
LRESULT OnDrawItem(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item && item->CtlType == ODT_BUTTON && (StyleOf(item->hwndItem) & kSkinButtonMark)) {
    DrawConvertedButton(*item);
    return 1;
  }
  if (item && item->CtlType == ODT_TAB) {
    // Nonzero item data means the application attached something to the tab, so its own drawing
    // gets the first chance; the skin draws only if that returns 0.
    if (previous && item->itemData) {
      const LRESULT result = PassOn(previous, window, message, wParam, lParam);
      if (result)
        return result;
    }
    DrawTabItem(*item);
    return 1;
  }
  return PassOn(previous, window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The replaced procedure is looked up once, before dispatch, and every handler gets the same
  // value; it may be null, so handlers call it through PassOn or test it first.
  WNDPROC previous = LookupPreviousProc(window);
  switch (SkinFamilyOf(message)) {
    case SkinMessageFamily::CtlColorWindow:
      return OnColourMessage(previous, window, message, wParam, lParam, true);
    case SkinMessageFamily::CtlColorFace:
      return OnColourMessage(previous, window, message, wParam, lParam, false);
    case SkinMessageFamily::StateChange:
      return OnStateChange(previous, window, message, wParam, lParam);
    case SkinMessageFamily::Paint:
      return OnClientPaint(previous, window, message, wParam, lParam);
    case SkinMessageFamily::EraseBackground:
      return OnEraseBackground(previous, window, message, wParam, lParam);
    case SkinMessageFamily::NcPaint:
      return OnNcPaint(previous, window, message, wParam, lParam);
    case SkinMessageFamily::DrawItem:
      return OnDrawItem(previous, window, message, wParam, lParam);
    case SkinMessageFamily::GetDlgCode:
      return OnGetDlgCode(previous, window, message, wParam, lParam);
    case SkinMessageFamily::GetCheck:
      return OnGetCheck(previous, window, message, wParam, lParam);
    case SkinMessageFamily::SetCheck:
      return OnSetCheck(previous, window, message, wParam, lParam);
    case SkinMessageFamily::SetStyle:
      return OnSetStyle(previous, window, message, wParam, lParam);
    case SkinMessageFamily::None:
      break;
  }
  return PassOn(previous, window, message, wParam, lParam);
}

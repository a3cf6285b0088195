// Painters of the common controls: header, list view, tab control, trackbar, toolbar
// and status bar. Some let the control paint its contents first into the off-screen
// bitmap and draw the skin's frames over them; header, toolbar and status bar are drawn
// by the skin alone.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "skin/draw.h"
#include "skin/paint.h"
#include "skin/paint_canvas.h"
#include "skin/skin.h"

namespace {

COLORREF Colour(int index) {
  return SkinColor(index);
}

void RaisedEdge(HDC dc, const RECT& r, unsigned sides = kSidesAll) {
  DrawSkinEdge(dc, r.left, r.top, r.right, r.bottom, kEdgeRaised, sides);
}

// Removes the visible siblings that lie within `window`'s rectangle (both corners inside,
// as PtInRect tells) from `dc`'s clipping region.
void ExcludeSiblingsInside(HDC dc, HWND window) {
  HWND parent = GetParent(window);
  // A window without a parent has no siblings to cut out, so the region stays as it is.
  if (!parent)
    return;
  RECT own;
  // Both rectangles are read in screen coordinates, so they can be compared directly; the
  // sibling's is mapped to client coordinates afterwards, for the clipping call.
  GetWindowRect(window, &own);
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == window || !IsWindowVisible(sibling))
      continue;
    RECT r;
    GetWindowRect(sibling, &r);
    // PtInRect leaves out the right and bottom edges, so a sibling ending flush with the window is
    // not excluded: with `own` ending at 100, a sibling ending at 100 is passed over and one
    // ending at 99 is cut out.
    if (!PtInRect(&own, POINT{r.left, r.top}) || !PtInRect(&own, POINT{r.right, r.bottom}))
      continue;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

}  // namespace

// Builds the header from the control's answers to HDM messages; the previous procedure is not
// called. The canvas takes the target DC in its constructor, so a WM_PAINT has already begun when
// the bitmap turns out to be missing, and the window does not keep asking for the same paint.
void PaintHeader(SkinPaint& paint) {
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const RECT client = canvas.client;
  const int w = canvas.w, h = canvas.h;
  HWND parent = GetParent(paint.window);
  // Columns look like buttons when the header has HDS_BUTTONS and belongs to a list view that
  // allows sorting by header. A header with any other parent gets flat separators.
  const bool clickable = (paint.style & HDS_BUTTONS) && parent &&
                         SkinClassIs(parent, "SysListView32") &&
                         !(GetWindowLongW(parent, GWL_STYLE) & LVS_NOSORTHEADER);
  const bool enabled = IsWindowEnabled(paint.window);
  FillRect(dc, &client, SkinBrush(kColourFace));
  // `clickable` does not depend on `enabled`, so a disabled header loses this shading but keeps
  // its raised columns.
  if (clickable && enabled)
    ShadeFill(dc, client, Colour(kColourFace), false, false);

  HPEN dark = CreatePen(PS_SOLID, 1, Colour(kColourShadow));
  HPEN light = CreatePen(PS_SOLID, 1, Colour(kColourHighlight));
  // The first pen replaced is kept, so that both own pens can be taken out of the DC before they
  // are deleted.
  HGDIOBJ previousPen = SelectObject(dc, light);
  // The two bottom rows form the base line: in a header 20 high, highlight on row 19 and shadow on
  // row 18. Column texts end above them.
  DrawLine(dc, 0, h - 1, w, h - 1);
  SelectObject(dc, dark);
  DrawLine(dc, 0, h - 2, w, h - 2);

  HIMAGELIST images = HIMAGELIST(SendMessageW(paint.window, HDM_GETIMAGELIST, 0, 0));
  const int count = int(SendMessageW(paint.window, HDM_GETITEMCOUNT, 0, 0));
  RECT last = {0, 0, 0, 0};
  bool haveLast = false;
  for (int i = 0; i < count; ++i) {
    // Cleared for each column, so a column without text cannot show the one before it.
    WCHAR text[1024] = {};
    HDITEMW item = {};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    item.pszText = text;
    item.cchTextMax = 1024;
    RECT r;
    // A column that cannot be read is skipped, and `last` stays at the latest one that could.
    if (!SendMessageW(paint.window, HDM_GETITEMW, i, LPARAM(&item)) ||
        !SendMessageW(paint.window, HDM_GETITEMRECT, i, LPARAM(&r)))
      continue;
    last = r;
    haveLast = true;
    if (clickable) {
      RaisedEdge(dc, r);
    } else {
      // Flat columns are parted by a two-pixel line inside their right edge: for a column ending
      // at 100, shadow at 98 and highlight at 99.
      SelectObject(dc, light);
      DrawLine(dc, r.right - 1, 0, r.right - 1, h - 1);
      SelectObject(dc, dark);
      DrawLine(dc, r.right - 2, 0, r.right - 2, h - 2);
    }
    // Six pixels stay free on both sides and two at the bottom for the base line: a column from 0
    // to 100 in a header 20 high gives a text box from 6 to 94 and 0 to 18.
    RECT t{r.left + 6, r.top, r.right - 6, r.bottom - 2};
    const bool onRight = item.fmt & HDF_BITMAP_ON_RIGHT;
    int cx = 0, cy = 0;
    // The image takes its room from the text box. With a 16-pixel image and a box from 6 to 94, an
    // image on the right is drawn at 78 and the text ends there; on the left it is drawn at 6 and
    // the text starts at 25.
    if ((onRight || (item.fmt & HDF_BITMAP)) && images && ImageList_GetIconSize(images, &cx, &cy)) {
      int x;
      if (onRight) {
        t.right -= cx;
        x = t.right;
      } else {
        x = t.left;
        t.left += cx + 3;
      }
      ImageList_Draw(images, item.iImage, dc, x, (t.bottom - t.top - cy) / 2, ILD_NORMAL);
    }
    if (text[0]) {
      ScopedSelect font(dc, WindowFont(paint.window));
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, Colour(kColourFace));
      SetTextColor(dc, StateTextColour(paint.window));
      DrawTextW(dc, text, -1, &t, HeaderTextFlags(UINT(item.fmt)));
    }
  }
  // The strip after the last column of a clickable header looks like an empty column;
  // without columns, the whole header does.
  if (clickable) {
    // If the last column ends at 150 in a header 200 wide, the extra raised strip runs from 150 to
    // 200.
    if (!haveLast)
      RaisedEdge(dc, client);
    else if (last.right < w)
      RaisedEdge(dc, RECT{last.right, last.top, w, last.bottom});
  }
  SelectObject(dc, previousPen);
  DeleteObject(dark);
  DeleteObject(light);
  canvas.Finish();
}

// The list paints its items into the bitmap first; grid lines go over them, and the header's area
// is then cut out of the target before the copy.
void PaintListView(SkinPaint& paint) {
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const HDC target = canvas.target;
  const RECT client = canvas.client;
  const int w = canvas.w, h = canvas.h;
  // Read before the style is changed below, so the later choices still follow the real state.
  const bool enabled = IsWindowEnabled(paint.window);
  FillRect(dc, &client, SkinBrush(enabled ? kColourWindow : kColourFace));
  HWND header = HWND(SendMessageW(paint.window, LVM_GETHEADER, 0, 0));

  if (paint.previousProc) {
    if (!enabled) {
      // The list paints its items only while enabled: lift WS_DISABLED for the call and
      // give it the disabled colours meanwhile.
      SendMessageW(paint.window, LVM_SETBKCOLOR, 0, LPARAM(Colour(kColourFace)));
      SendMessageW(paint.window, LVM_SETTEXTBKCOLOR, 0, LPARAM(Colour(kColourFace)));
      SendMessageW(paint.window, LVM_SETTEXTCOLOR, 0, LPARAM(Colour(kColourGreyText)));
      const LONG style = GetWindowLongW(paint.window, GWL_STYLE);
      // Writing the style bit directly, unlike EnableWindow, sends the list no WM_ENABLE.
      SetWindowLongW(paint.window, GWL_STYLE, style & ~WS_DISABLED);
      PreviousProcPaints(paint, dc);
      // The style is read again, not restored from the saved value, so a change the list made
      // while painting survives; just the disabled bit is added back.
      SetWindowLongW(paint.window, GWL_STYLE,
                     GetWindowLongW(paint.window, GWL_STYLE) | WS_DISABLED);
      SendMessageW(paint.window, LVM_SETBKCOLOR, 0, LPARAM(Colour(kColourWindow)));
      SendMessageW(paint.window, LVM_SETTEXTBKCOLOR, 0, LPARAM(Colour(kColourWindow)));
      SendMessageW(paint.window, LVM_SETTEXTCOLOR, 0, LPARAM(Colour(kColourWindowText)));
    } else {
      PreviousProcPaints(paint, dc);
    }
  }

  const DWORD extended = DWORD(SendMessageW(paint.window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  if ((paint.style & 0x1) && (extended & LVS_EX_GRIDLINES)) {
    ScopedPen pen(dc, Colour(enabled ? kColourShadow : kColourFace), 0);
    // A list without one of these image lists leaves 0 as its height.
    int iconHeights[3] = {0, 0, 0};
    const int lists[3] = {LVSIL_STATE, LVSIL_NORMAL, LVSIL_SMALL};
    int textHeight;
    {
      ScopedSelect font(dc, WindowFont(paint.window));
      SIZE size = {};
      GetTextExtentPoint32W(dc, L"Wjg", 3, &size);
      textHeight = size.cy;
    }
    for (int i = 0; i < 3; ++i) {
      HIMAGELIST list = HIMAGELIST(SendMessageW(paint.window, LVM_GETIMAGELIST, lists[i], 0));
      int cx, cy;
      if (list && ImageList_GetIconSize(list, &cx, &cy))
        iconHeights[i] = cy;
    }
    // The row height is worked out from font and images, so it has to agree with the rows the
    // control has just painted, or the lines drift off the items.
    const int row = ListRowHeight(textHeight, iconHeights, paint.style & LVS_OWNERDRAWFIXED);
    int headerHeight = 0;
    if (header) {
      RECT r;
      GetClientRect(header, &r);
      headerHeight = r.bottom;
    }
    // `row` must be positive, or this loop would not end. With a header 20 high and rows of 17,
    // lines fall at 21, 38, 55 and so on.
    for (int y = headerHeight + 1; y < h; y += row)
      DrawLine(dc, 0, y, w, y);
    if (header) {
      // Column rectangles are relative to the header and do not include the list's scrolling: a
      // column ending at 120 in a list scrolled by 30 has its line at 90.
      const int scroll = GetScrollPos(paint.window, SB_HORZ);
      const int columns = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < columns; ++i) {
        RECT r;
        if (SendMessageW(header, HDM_GETITEMRECT, i, LPARAM(&r)))
          DrawLine(dc, r.right - scroll, 0, r.right - scroll, h);
      }
    }
  }

  // The header is a window of its own and paints itself; without this cut the copy would cover it
  // with the list's bitmap.
  if (header && IsWindowVisible(header)) {
    RECT r;
    GetWindowRect(header, &r);
    MapWindowPoints(nullptr, paint.window, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(target, r.left, r.top, r.right, r.bottom);
  }
  canvas.Finish();
}

// The control draws its tabs and labels into the bitmap, then the skin's edges go on top.
void PaintTabControl(SkinPaint& paint) {
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const HDC target = canvas.target;
  const RECT client = canvas.client;
  const int w = canvas.w, h = canvas.h;
  FillRect(dc, &client, SkinBrush(kColourFace));
  PreviousProcPaints(paint, dc);

  const bool buttons = paint.style & TCS_BUTTONS;
  const int selected = int(SendMessageW(paint.window, TCM_GETCURSEL, 0, 0));
  const int count = int(SendMessageW(paint.window, TCM_GETITEMCOUNT, 0, 0));
  std::vector<SkinRect> items;
  for (int i = 0; i < count; ++i) {
    RECT r = {0, 0, 0, 0};
    // A failed call leaves an empty rectangle, which is still added: the positions in `items` must
    // match the tab numbers, because `selected` counts in them.
    SendMessageW(paint.window, TCM_GETITEMRECT, i, LPARAM(&r));
    items.push_back(ToSkinRect(r));
  }
  const TabLayout layout = TabGeometry(items, selected, buttons, w, h);
  for (const TabEdge& edge : layout.edges)
    DrawSkinEdge(dc, edge.rect.left, edge.rect.top, edge.rect.right, edge.rect.bottom, edge.edge,
                 edge.sides);
  // Filled after the edges, so that it covers whatever part of them runs through the strip. A
  // strip without width means there is nothing to cover.
  if (layout.fillUnderSelected.Width() > 0) {
    const RECT strip = ToRect(layout.fillUnderSelected);
    FillRect(dc, &strip, SkinBrush(kColourFace));
  }

  // BeginPaint's DC already honours these two styles, but a DC handed over with WM_PRINTCLIENT
  // need not, so the clipping is set here. It goes on the target, as it concerns the copy and not
  // the drawing.
  if (paint.style & WS_CLIPCHILDREN)
    ExcludeVisibleChildren(target, paint.window);
  if (paint.style & WS_CLIPSIBLINGS)
    ExcludeSiblingsInside(target, paint.window);
  canvas.Finish();
}

// The control's own picture supplies what the skin does not draw, such as the ticks. The channel
// is drawn before the thumb, which has to lie on top of it.
void PaintTrackbar(SkinPaint& paint) {
  ClientCanvas canvas(paint);
  if (!canvas.ok())
    return;
  HDC dc = canvas.dc();
  const RECT client = canvas.client;
  FillRect(dc, &client, SkinBrush(kColourFace));
  PreviousProcPaints(paint, dc);

  RECT thumb = {0, 0, 0, 0}, channel = {0, 0, 0, 0};
  SendMessageW(paint.window, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
  SendMessageW(paint.window, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
  DrawSkinEdgeAll(dc, channel.left, channel.top, channel.right, channel.bottom + 1, kEdgeSunken);

  if (!(paint.style & TBS_NOTHUMB)) {
    FillRect(dc, &thumb, SkinBrush(kColourFace));
    RaisedEdge(dc, thumb);
    // A horizontal bar with ticks gets a pointed thumb: `fill` wipes part of the raised block and
    // the lines then draw the tip. Vertical bars and bars without ticks keep the plain block.
    if (!(paint.style & (TBS_NOTICKS | TBS_VERT))) {
      const ThumbPointer tip = TrackbarPointer(ToSkinRect(thumb), paint.style & TBS_TOP);
      const RECT fill = ToRect(tip.fill);
      FillRect(dc, &fill, SkinBrush(kColourFace));
      for (const ColourLine& line : tip.lines) {
        ScopedPen pen(dc, Colour(line.colour), 0);
        DrawLine(dc, line.x1, line.y1, line.x2, line.y2);
      }
    }
  }
  canvas.Finish();
}

// Unlike the painters that use ClientCanvas, this one limits a WM_PAINT to the update rectangle.
void PaintToolbar(SkinPaint& paint) {
  HDC target = SkinTargetDc(paint);
  RECT area;
  if (paint.message == WM_PAINT)
    area = paint.paintStruct.rcPaint;
  else
    GetClientRect(paint.window, &area);
  ExcludeVisibleChildren(target, paint.window);
  // The bitmap starts at the client origin, so button rectangles need no shifting, and reaches
  // only to the area's far corner. An area from 40, 0 to 200, 30 makes a bitmap of 200 by 30, of
  // which 160 by 30 is copied.
  OffscreenDraw off(target, area.right, area.bottom);
  if (!off.ok())
    return;
  HDC dc = off.dc();
  FillRect(dc, &area, SkinBrush(kColourFace));

  HIMAGELIST images = HIMAGELIST(SendMessageW(paint.window, TB_GETIMAGELIST, 0, 0));
  HIMAGELIST disabledImages = HIMAGELIST(SendMessageW(paint.window, TB_GETDISABLEDIMAGELIST, 0, 0));
  const int count = int(SendMessageW(paint.window, TB_BUTTONCOUNT, 0, 0));
  // Without a hot button this is -1, which matches no index below.
  const int hot = int(SendMessageW(paint.window, TB_GETHOTITEM, 0, 0));
  int cx = 0, cy = 0;
  if (images)
    ImageList_GetIconSize(images, &cx, &cy);
  HFONT font = WindowFont(paint.window);

  for (int i = 0; i < count; ++i) {
    TBBUTTON button = {};
    RECT r = {0, 0, 0, 0};
    if (!SendMessageW(paint.window, TB_GETBUTTON, i, LPARAM(&button)) ||
        !SendMessageW(paint.window, TB_GETITEMRECT, i, LPARAM(&r)))
      continue;
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    // A separator is a two-pixel upright line at the middle of its rectangle: from 100 to 108 it
    // starts at 104.
    if (button.fsStyle == BTNS_SEP) {
      DrawFrame3d(dc, r.left + rw / 2, r.top, 2, rh, Colour(kColourShadow),
                  Colour(kColourHighlight));
      continue;
    }
    const bool pushed = button.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED);
    if (i == hot)
      ShadeFill(dc, r, Colour(kColourFace), true, button.fsState & TBSTATE_PRESSED);
    // Pushed is tested before hot, so a checked button under the mouse keeps its sunken frame
    // while still getting the hot shading.
    if (pushed)
      DrawFrame3d(dc, r.left, r.top, rw, rh, Colour(kColourShadow), Colour(kColourHighlight));
    else if (i == hot)
      DrawFrame3d(dc, r.left, r.top, rw, rh, Colour(kColourHighlight), Colour(kColourShadow));

    // This program's toolbar gives its texts as pointers; small values would be indices
    // into a string pool, which it does not use.
    const WCHAR* text = nullptr;
    int tw = 0;
    ScopedSelect selected(dc, font);
    // The value is read as a string below, so whatever is not a pointer must be stopped here; -1
    // needs its own test because IS_INTRESOURCE does not catch it.
    if (button.iString != 0 && button.iString != -1 && !IS_INTRESOURCE(button.iString)) {
      text = reinterpret_cast<const WCHAR*>(button.iString);
      SIZE size = {};
      GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
      tw = size.cx;
    }
    int x, y;
    // Text comes first and the image follows it: with x at 10 and a text 30 wide, the image is
    // drawn at 40.
    ToolbarContentOrigin(ToSkinRect(r), cx, cy, tw, pushed, &x, &y);
    if (text) {
      RECT t{x, y, x + tw, y + cy};
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(
          dc, Colour((button.fsState & TBSTATE_ENABLED) ? kColourButtonText : kColourGreyText));
      DrawTextW(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER);
      x += tw;
    }
    // A disabled button without a disabled image list shows no image, though the layout has still
    // counted the normal image's size.
    HIMAGELIST list = (button.fsState & TBSTATE_ENABLED) ? images : disabledImages;
    if (list)
      ImageList_Draw(list, button.iBitmap, dc, x, y, ILD_TRANSPARENT);
  }
  off.Copy(target, area.left, area.top, area.right - area.left, area.bottom - area.top, area.left,
           area.top);
}

void PaintStatusBar(SkinPaint& paint) {
  HDC target = SkinTargetDc(paint);
  RECT client;
  GetClientRect(paint.window, &client);
  // Drawn off-screen like every other painter, so that the text does not blink while
  // the window is resized; the pixels are those of drawing straight on the target.
  OffscreenDraw off(target, client.right, client.bottom);
  // Without a bitmap the bar is drawn straight on the target, where the other painters here draw
  // nothing.
  HDC dc = off.ok() ? off.dc() : target;
  FillRect(dc, &client, SkinBrush(kColourFace));
  const RECT top{0, 0, client.right, 1};
  FillRect(dc, &top, SkinBrush(kColourHighlight));
  WCHAR text[1024] = {};
  GetWindowTextW(paint.window, text, 1024);
  if (text[0]) {
    ScopedSelect font(dc, WindowFont(paint.window));
    // The mode is put back because `dc` may be the target itself, which belongs to the caller or
    // to BeginPaint.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Colour(kColourButtonText));
    RECT r = client;
    // One pixel at the top keeps the text box clear of the highlight line: a bar 20 high gives a
    // box from 1 to 19.
    InflateRect(&r, -2, -1);
    DrawTextW(dc, text, -1, &r, 0);
    SetBkMode(dc, oldMode);
  }
  off.Copy(target, 0, 0, client.right, client.bottom, 0, 0);
}

// The control skin's decisions, without window types: the dark scheme's colours,
// which control classes the skin knows, which (window, message) pairs it must see,
// how push buttons are converted into owner-drawn ones and how their check states
// are kept, the registry's counting of pending messages, and the placement rules
// of the skinned window procedure. Portable: the native tests reach it; the hooks,
// the registry and SkinWindowProc apply it to real windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "skin/draw_rules.h"

// ---- Palette ------------------------------------------------------------------------

constexpr int kSkinPaletteSize = 30;  // system colour indices 0 (scroll bar) .. 29 (menu bar)
constexpr int kDarkSkinScheme = 2;
constexpr int32_t kNoSkinColour = -1;

// The dark scheme's override of system colour `index` (0x00BBGGRR), or kNoSkinColour.
// Its 3-D light (22) is black, darker than its dark shadow (21): the skin's frames use
// the indices literally, so raised edges come out black on their light side.
int32_t DarkSchemeColour(int index);

// ---- Classes ------------------------------------------------------------------------

enum class SkinClass {
  Other,
  Button,
  Static,
  Edit,
  ListBox,
  ComboBox,
  ComboLBox,
  ScrollBar,
  ListView,
  TreeView,
  Tab,
  Header,
  Toolbar,
  StatusBar,
  Trackbar,
  Progress,
  Dialog,  // "#32770"
  Menu,    // "#32768"
};

// Class names are read into a buffer of this many characters plus the terminator,
// so longer names are cut and only their first 18 characters are compared.
constexpr int kSkinClassNameChars = 18;

// The class of a window whose class name is `name` (null-terminated UTF-16): at most
// its first 18 characters, compared with the known names with ASCII letters folded.
SkinClass ClassifySkinClassName(const char16_t* name);

// True when `name` is exactly "CtrlNotifySink" (letter case counts): buttons on such
// a parent belong to a component that draws them itself and are never converted.
bool IsCtrlNotifySinkName(const char16_t* name);

// ---- Styles -------------------------------------------------------------------------

constexpr uint32_t kButtonTypeMask = 0xF;
constexpr uint32_t kButtonOwnerDraw = 0xB;
constexpr uint32_t kButtonGroupBox = 7;
constexpr uint32_t kButtonPushLike = 0x1000;
constexpr uint32_t kButtonFlat = 0x8000;
constexpr uint32_t kButtonMultiline = 0x2000;
constexpr uint32_t kButtonBitmap = 0x80;
constexpr uint32_t kButtonIcon = 0x40;
// Set on every push button the skin has turned into an owner-drawn one.
constexpr uint32_t kSkinButtonMark = 0x10;
constexpr uint32_t kWindowGroup = 0x00020000;  // WS_GROUP
constexpr uint32_t kWindowClipChildren = 0x02000000;
constexpr uint32_t kWindowClipSiblings = 0x04000000;
constexpr uint32_t kStaticSunken = 0x1000;   // SS_SUNKEN
constexpr uint32_t kExClientEdge = 0x200;    // WS_EX_CLIENTEDGE
constexpr uint32_t kExStaticEdge = 0x20000;  // WS_EX_STATICEDGE

// Check box and radio button types that the skin paints: 2, 3, 4, 6 and 9 (the
// three-state type 5 is left to the control).
bool IsCheckOrRadioType(uint32_t type);
// A converted button: type bits owner-drawn and the skin's mark.
bool IsConvertedButtonStyle(uint32_t style);
// A converted push-like button: converted and BS_PUSHLIKE (a check box or radio
// button that looks like a push button).
bool IsConvertedPushLikeStyle(uint32_t style);

// Whether a button created with `style` is to be converted (before the exclusion and
// parent tests): push buttons, default push buttons and every push-like button,
// never a button that is already owner-drawn.
bool ButtonWantsConversion(uint32_t style);
// The style of the converted button: type bits owner-drawn, the mark set, every other
// bit (push-like, group, flat, bitmap, icon, multiline, alignment) kept.
uint32_t ConvertedButtonStyle(uint32_t style);
// The user data of a button being converted: a push-like button whose user data is 0
// gets its creation type shifted left by 4 (its check state starts unchecked); any
// other user data stays as it is.
uintptr_t ConvertedButtonUserData(uint32_t style, uintptr_t userData);

// ---- Check states of converted push-like buttons ------------------------------------

// User data below this holds a converted push-like button's state (bits 0-3) and
// creation type (bits 4 and up); from it on the data belongs to someone else.
constexpr uintptr_t kButtonUserDataLimit = 255;

bool UserDataHoldsCheckState(uintptr_t userData);
// The checked bit; the indeterminate value 2 reads as unchecked.
bool UserDataChecked(uintptr_t userData);
// The creation type held in the user data, shifted back into place (the "base").
uintptr_t UserDataBase(uintptr_t userData);
bool UserDataIsRadio(uintptr_t userData);
// A click on a push-like check box: the checked bit flips, the type stays.
uintptr_t ToggledUserData(uintptr_t userData);
// The user data after BM_SETCHECK with `state` (0, 1 or 2) on a non-radio button.
uintptr_t CheckedUserData(uintptr_t userData, uintptr_t state);

// One sibling of a radio group, in z-order.
struct SkinSibling {
  bool isButton;  // class "Button"
  uint32_t style;
};
struct SkinCheckUpdate {
  size_t index;        // into the sibling list
  uintptr_t userData;  // the new user data
};
// Checking radio button `chosen` among `siblings` (all children of one parent, in
// z-order): walking back from `chosen` itself over converted push-like buttons, up to
// and including the first one with WS_GROUP, and forward from the next sibling up to
// (not including) the first window that is not such a button or has WS_GROUP. The
// chosen button gets `base` + 1, every other visited button `base`.
std::vector<SkinCheckUpdate> RadioGroupUpdates(const std::vector<SkinSibling>& siblings,
                                               size_t chosen,
                                               uintptr_t base);

// ---- Which messages the skin sees ---------------------------------------------------

enum class SkinMessageFamily {
  None,
  CtlColorWindow,   // WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORSCROLLBAR
  CtlColorFace,     // WM_CTLCOLORBTN, WM_CTLCOLORDLG, WM_CTLCOLORSTATIC
  StateChange,      // focus, enable, text, position, scroll position, button state, UI state
  Paint,            // WM_PAINT, WM_PRINTCLIENT
  EraseBackground,  // WM_ERASEBKGND
  NcPaint,          // WM_NCPAINT
  DrawItem,         // WM_DRAWITEM
  GetDlgCode,       // WM_GETDLGCODE
  GetCheck,         // BM_GETCHECK
  SetCheck,         // BM_SETCHECK
  SetStyle,         // BM_SETSTYLE
};

SkinMessageFamily SkinFamilyOf(uint32_t message);

// What the skin knows of a window when it decides on a message.
struct SkinWindowFacts {
  SkinClass windowClass;
  uint32_t style;
  uint32_t exStyle;
  bool enabled;
  bool excluded;          // inside a dialog that the skin leaves alone
  bool menuAnimationOff;  // the system's menu animation is off (menu windows only)
};

// Whether the skin must see `message` for a window with `facts` (its scheme selected).
bool NeedsSkinFor(const SkinWindowFacts& facts, uint32_t message);

// A dialog with DS_NOIDLEMSG or DS_SETFOREGROUND is left alone (on Vista and later).
bool DialogStyleExcludesSkin(uint32_t dialogStyle);

// ---- Registry -----------------------------------------------------------------------

struct SubclassEntry {
  uintptr_t previousProc;  // the window procedure that the skin replaced
  int32_t useCount;        // skinned messages still pending for the window
};

// Windows whose procedure the skin has replaced for the length of their pending
// skinned messages, keyed by the window handle's value.
struct SkinRegistry {
  std::map<uintptr_t, SubclassEntry> entries;
};

// Counts one more pending message for a window that already has an entry and returns
// false; returns true when it has none (the caller then subclasses it and records it).
bool RegistryCountUse(SkinRegistry& registry, uintptr_t window);
// Records a window just subclassed, with one pending message. A null previous
// procedure means the subclassing failed: nothing is recorded, so nothing is ever
// "restored" to a null procedure.
void RegistryRecord(SkinRegistry& registry, uintptr_t window, uintptr_t previousProc);
// Ends one pending message; when it was the last, the entry goes and true comes back
// with the procedure to restore. False for a window without entry.
bool RegistryEndUse(SkinRegistry& registry, uintptr_t window, uintptr_t* restore);
// The replaced procedure of a window, or 0 without entry.
uintptr_t RegistryPreviousProc(const SkinRegistry& registry, uintptr_t window);

// ---- Skinned window procedure -------------------------------------------------------

// Redraw flags after a state change: 0 for none (a size box or size grip moved),
// RDW_INVALIDATE | RDW_NOERASE | RDW_FRAME, plus RDW_UPDATENOW for statics, buttons
// and scroll bars, whose own procedures paint at once on these messages.
uint32_t StateChangeRedrawFlags(SkinClass windowClass, uint32_t message, uint32_t style);

enum class SkinPainter {
  PassOn,
  GroupBox,
  CheckBox,
  RadioButton,
  Static,
  ComboBox,
  ScrollBar,
  Header,
  ListView,
  Tab,
  Trackbar,
  Toolbar,
  StatusBar,
  MenuFrame,  // the menu paints itself, then the skin's menu frame is drawn over its edge
};
// The client painter for WM_PAINT and WM_PRINTCLIENT.
SkinPainter ClientPainterFor(SkinClass windowClass, uint32_t style);

enum class SkinErase {
  Skip,               // report the background as erased, erase nothing
  InvalidateNoErase,  // invalidate without erase, report erased
  Fill,               // fill with the button face (the list view: see below)
};
// How WM_ERASEBKGND is handled. For a list view the caller may first let a foreign
// subclass erase, and fills with the window colour.
SkinErase EraseActionFor(SkinClass windowClass, uint32_t style);

enum class SkinNcPaint { PassOn, Border, MenuFrame };
struct SkinNcDecision {
  SkinNcPaint action;
  uint32_t edge;  // for Border: BDR_SUNKENOUTER (2) or EDGE_SUNKEN (10)
};
SkinNcDecision NcPaintActionFor(SkinClass windowClass, uint32_t style, uint32_t exStyle);

// WM_GETDLGCODE of a converted button: 0 for a Tab key-down (the dialog moves the
// focus), else DLGC_WANTALLKEYS (4), so the keys reach the button and the message
// filter hook. `hasMessage` is false for a null lParam.
uint32_t ConvertedButtonDlgCode(bool hasMessage, uint32_t message, uintptr_t key);

// BM_SETSTYLE on a converted button: any requested type other than owner-drawn
// becomes owner-drawn, so the conversion is never undone.
uintptr_t ConvertedButtonRequestedStyle(uint32_t style, uintptr_t requested);

// Whether a colour message's answer from the window's own procedure is kept: it is a
// brush of its own when nonzero and different from the system's default answer.
bool KeepOwnColourAnswer(intptr_t ownAnswer, intptr_t defaultAnswer);

// Owner drawing of a converted button item.
constexpr uint32_t kItemSelected = 0x1;  // ODS_SELECTED
constexpr uint32_t kItemDisabled = 0x4;  // ODS_DISABLED
constexpr uint32_t kItemChecked = 0x8;   // ODS_CHECKED
constexpr uint32_t kItemFocus = 0x10;    // ODS_FOCUS

struct ButtonItemLook {
  uint32_t faceFlags;   // for DrawButtonFace (kFace* of draw_rules.h)
  uint32_t itemState;   // the item state as the caption sees it (push-like: never selected)
  int offset;           // 1 when pressed or checked: the content moves right and down
  bool focusRectangle;  // draw the focus rectangle
};
ButtonItemLook ButtonItemLookFor(uint32_t itemState, uint32_t style, uintptr_t userData);

// DrawTextW flags to measure and to draw a converted button's caption.
uint32_t ButtonCaptionMeasureFlags(uint32_t style);
uint32_t ButtonCaptionDrawFlags(uint32_t style);
// The rectangle in which a button's caption is measured (from the item rectangle).
SkinRect ButtonCaptionBox(SkinRect item, uint32_t style);
// The caption's rectangle: `box` placed by the style's alignment bits for a text of
// textWidth x textHeight, moved by 1, 1 when the item is selected.
SkinRect PlaceButtonCaption(SkinRect box,
                            uint32_t style,
                            int textWidth,
                            int textHeight,
                            bool selected);

// Top-left corner of a bitmap of width x height on a converted button.
void ButtonBitmapOrigin(SkinRect item, int width, int height, int offset, int* x, int* y);

// Owner drawing of a tab item: where its measured text goes and how much of it shows.
struct TabTextPlacement {
  int x, y, width, height;
};
TabTextPlacement PlaceTabText(SkinRect item,
                              int textWidth,
                              int textHeight,
                              bool buttons,
                              bool selected);

// ---- Dialog keyboard ----------------------------------------------------------------

// Whether `caption` (null-terminated UTF-16) holds an ampersand followed by the letter
// of virtual key `key` (A..Z), in either letter case.
bool CaptionHasMnemonic(const char16_t* caption, int key);

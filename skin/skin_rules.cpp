/*
 * Decides which messages of which windows the skin handles and how, working on plain numbers and
 * structures without calling the system. A message number is mapped to a family, which
 * NeedsSkinFor weighs against the window's class, styles and exclusion; separate functions pick
 * the painter, the erase action and the frame. Buttons converted to owner-drawn lose their type
 * bits, so push-like ones keep type and check state in user data. The registry functions count
 * pending uses per window, and the rest compute button and tab layout.
 */
#include "skin/skin_rules.h"

#include <algorithm>

namespace {

// Message numbers (the rules are free of Win32 headers).
constexpr uint32_t kKillFocus = 0x8;
constexpr uint32_t kEnable = 0xA;
constexpr uint32_t kSetText = 0xC;
constexpr uint32_t kPaint = 0xF;
constexpr uint32_t kEraseBackground = 0x14;
constexpr uint32_t kDrawItem = 0x2B;
constexpr uint32_t kWindowPosChanged = 0x47;
constexpr uint32_t kNcPaint = 0x85;
constexpr uint32_t kGetDlgCode = 0x87;
constexpr uint32_t kKeyDown = 0x100;
constexpr uint32_t kScrollSetPos = 0xE0;
constexpr uint32_t kScrollSetInfo = 0xE9;
constexpr uint32_t kButtonGetCheck = 0xF0;
constexpr uint32_t kButtonSetCheck = 0xF1;
constexpr uint32_t kButtonSetState = 0xF3;
constexpr uint32_t kButtonSetStyle = 0xF4;
constexpr uint32_t kUpdateUiState = 0x128;
constexpr uint32_t kCtlColorEdit = 0x133;
constexpr uint32_t kCtlColorListBox = 0x134;
constexpr uint32_t kCtlColorButton = 0x135;
constexpr uint32_t kCtlColorDialog = 0x136;
constexpr uint32_t kCtlColorScrollBar = 0x137;
constexpr uint32_t kCtlColorStatic = 0x138;
constexpr uint32_t kPrintClient = 0x318;

constexpr uint32_t kScrollSizeBox = 0x8;
constexpr uint32_t kScrollSizeGrip = 0x10;
constexpr uint32_t kTreeHasLines = 0x2;

struct ClassName {
  const char* name;
  SkinClass windowClass;
};
constexpr ClassName kClassNames[] = {
    {"Button", SkinClass::Button},
    {"Static", SkinClass::Static},
    {"Edit", SkinClass::Edit},
    {"ListBox", SkinClass::ListBox},
    {"ComboBox", SkinClass::ComboBox},
    {"ComboLBox", SkinClass::ComboLBox},
    {"ScrollBar", SkinClass::ScrollBar},
    {"SysListView32", SkinClass::ListView},
    {"SysTreeView32", SkinClass::TreeView},
    {"SysTabControl32", SkinClass::Tab},
    {"SysHeader32", SkinClass::Header},
    {"ToolbarWindow32", SkinClass::Toolbar},
    {"msctls_statusbar32", SkinClass::StatusBar},
    {"msctls_trackbar32", SkinClass::Trackbar},
    {"msctls_progress32", SkinClass::Progress},
    {"#32770", SkinClass::Dialog},
    {"#32768", SkinClass::Menu},
};

// Leaves characters outside a-z unchanged, so matching does not depend on a locale.
char16_t FoldAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

// Compares the first kSkinClassNameChars characters of `name` with `literal`.
bool SameClassName(const char16_t* name, const char* literal) {
  // A shorter `name` fails at its terminator, since that differs from the literal's character, so
  // nothing behind it is read. After the loop a longer `name` is refused, unless the limit was
  // reached, where equal leading characters are enough.
  int i = 0;
  for (; i < kSkinClassNameChars && literal[i]; ++i) {
    if (FoldAscii(name[i]) != FoldAscii(char16_t(literal[i])))
      return false;
  }
  return i == kSkinClassNameChars || name[i] == 0;
}

uint32_t ButtonType(uint32_t style) {
  return style & kButtonTypeMask;
}

// A "Button" painted by the skin as a check box, radio button or group box.
bool IsSkinnedPlainButton(const SkinWindowFacts& facts) {
  // Push-like buttons are left out even when their type is check box or radio button: they are
  // handled through conversion to owner-drawn instead.
  const uint32_t type = ButtonType(facts.style);
  return facts.windowClass == SkinClass::Button && !(facts.style & kButtonPushLike) &&
         (IsCheckOrRadioType(type) || type == kButtonGroupBox);
}

bool IsAnyOf(SkinClass c, std::initializer_list<SkinClass> classes) {
  return std::find(classes.begin(), classes.end(), c) != classes.end();
}

bool IsConvertedPushLike(const SkinWindowFacts& facts) {
  return facts.windowClass == SkinClass::Button && IsConvertedPushLikeStyle(facts.style);
}

// Static styles drawn as frames or rectangles: etched frame, grey frame, grey
// rectangle, etched horizontal and vertical lines.
bool IsFrameStaticType(uint32_t type) {
  return type == 0x12 || type == 8 || type == 5 || type == 0x10 || type == 0x11;
}

// Disabled statics count whatever their type, so a plain text label needs the skin's painting only
// while it is disabled.
bool StaticNeedsPaint(const SkinWindowFacts& facts) {
  return (facts.style & kStaticSunken) || IsFrameStaticType(facts.style & 0x1F) ||
         (facts.exStyle & kExStaticEdge) || !facts.enabled;
}

// Narrower than StaticNeedsPaint: types 8 and 5 and the static edge ask for painting but not for
// erasing. A style added to one test therefore needs a decision about the other.
bool StaticNeedsErase(const SkinWindowFacts& facts) {
  const uint32_t type = facts.style & 0x1F;
  return (facts.style & kStaticSunken) || type == 0x12 || type == 0x10 || type == 0x11 ||
         !facts.enabled;
}

// Expects the caller to have dealt with exclusion, and with the None, DrawItem and GetDlgCode
// families, which get false here.
bool NeedsSkinNotExcluded(const SkinWindowFacts& f, SkinMessageFamily family) {
  const SkinClass c = f.windowClass;
  switch (family) {
    case SkinMessageFamily::StateChange:
      return IsSkinnedPlainButton(f) ||
             IsAnyOf(c, {SkinClass::ComboBox, SkinClass::ListView, SkinClass::Static,
                         SkinClass::Edit, SkinClass::ScrollBar});
    case SkinMessageFamily::Paint:
      if (IsSkinnedPlainButton(f))
        return true;
      if (c == SkinClass::Static)
        return StaticNeedsPaint(f);
      // Menu windows: some systems (Wine) draw a popup menu's border inside its client
      // area when it paints, over the skin's non-client frame, which is then drawn again.
      return IsAnyOf(c, {SkinClass::ComboBox, SkinClass::ScrollBar, SkinClass::Header,
                         SkinClass::ListView, SkinClass::Tab, SkinClass::Trackbar,
                         SkinClass::Toolbar, SkinClass::StatusBar, SkinClass::Menu});
    case SkinMessageFamily::EraseBackground:
      if (c == SkinClass::Button)
        return ButtonType(f.style) == kButtonGroupBox;
      if (c == SkinClass::Menu)
        return f.menuAnimationOff;
      if (c == SkinClass::Static)
        return StaticNeedsErase(f);
      return IsAnyOf(c, {SkinClass::Toolbar, SkinClass::StatusBar});
    // This only picks candidates: combo list boxes and tree views pass without a look at their
    // edges, and NcPaintActionFor later passes on those that have none.
    case SkinMessageFamily::NcPaint:
      if (c == SkinClass::Edit)
        return (f.exStyle & (kExClientEdge | kExStaticEdge)) != 0;
      if (c == SkinClass::Static)
        return (f.style & kStaticSunken) || (f.exStyle & kExClientEdge);
      return IsAnyOf(
          c, {SkinClass::ListBox, SkinClass::ComboBox, SkinClass::ComboLBox, SkinClass::TreeView,
              SkinClass::ListView, SkinClass::Progress, SkinClass::Menu});
    case SkinMessageFamily::GetCheck:
      return IsConvertedPushLike(f);
    // Setting a check concerns converted push-like buttons, whose state lives in user data, and
    // also plain check boxes and radio buttons; reading one concerns the converted kind only.
    case SkinMessageFamily::SetCheck:
      return IsConvertedPushLike(f) || (c == SkinClass::Button && !(f.style & kButtonPushLike) &&
                                        IsCheckOrRadioType(ButtonType(f.style)));
    case SkinMessageFamily::SetStyle:
      // Tests the mark alone, not the owner-drawn type that IsConvertedButtonStyle also demands.
      return c == SkinClass::Button && (f.style & kSkinButtonMark);
    case SkinMessageFamily::CtlColorWindow:
    case SkinMessageFamily::CtlColorFace:
      return true;
    case SkinMessageFamily::None:
    case SkinMessageFamily::DrawItem:
    case SkinMessageFamily::GetDlgCode:
      break;
  }
  return false;
}

}  // namespace

int32_t DarkSchemeColour(int index) {
  struct Override {
    int index;
    int32_t colour;
  };
  // Each override has three equal bytes, so it reads the same in RGB and COLORREF order. A colour
  // that is not grey must be written as COLORREF expects it, with red in the lowest byte.
  static constexpr Override kDark[] = {
      {2, 0x6E6E6E},  {3, 0x5A5A5A},  {4, 0x505050},  {5, 0x414141},  {8, 0xBEBEBE},
      {9, 0xBEBEBE},  {10, 0xEFEFEF}, {11, 0xD2D2D2}, {12, 0x232323}, {15, 0x464646},
      {16, 0x373737}, {17, 0xA0A0A0}, {18, 0xE6E6E6}, {19, 0x9B9B9B}, {20, 0x646464},
      {21, 0x323232}, {22, 0x000000}, {27, 0x3C3C3C}, {28, 0x5F5F5F},
  };
  for (const Override& o : kDark) {
    if (o.index == index)
      return o.colour;
  }
  // Unlisted indexes, such as 1 or 13, get the marker rather than 0, because 0 is the real black
  // override of index 22.
  return kNoSkinColour;
}

// Ignores ASCII case, as Windows does for class names, so "BUTTON" and "button" both give Button.
// Null and unknown names give Other.
SkinClass ClassifySkinClassName(const char16_t* name) {
  if (!name)
    return SkinClass::Other;
  for (const ClassName& known : kClassNames) {
    if (SameClassName(name, known.name))
      return known.windowClass;
  }
  return SkinClass::Other;
}

// Unlike the class lookup, this comparison is case-sensitive and covers the whole name; the final
// test refuses a longer name that merely starts the same.
bool IsCtrlNotifySinkName(const char16_t* name) {
  static constexpr char16_t kSink[] = u"CtrlNotifySink";
  if (!name)
    return false;
  int i = 0;
  for (; kSink[i]; ++i) {
    if (name[i] != kSink[i])
      return false;
  }
  return name[i] == 0;
}

// ClientPainterFor splits these same types into 2, 3 and 6 for check boxes and 4 and 9 for radio
// buttons, so the two lists must stay in step.
bool IsCheckOrRadioType(uint32_t type) {
  return type == 2 || type == 3 || type == 4 || type == 6 || type == 9;
}

// Needs both parts: the mark tells a button converted by the skin from one that is owner-drawn
// without it.
bool IsConvertedButtonStyle(uint32_t style) {
  return ButtonType(style) == kButtonOwnerDraw && (style & kSkinButtonMark);
}

bool IsConvertedPushLikeStyle(uint32_t style) {
  return IsConvertedButtonStyle(style) && (style & kButtonPushLike);
}

// Takes types 0 and 1, and push-like buttons of other types. Owner-drawn ones are refused first,
// which also keeps a converted button from being converted again.
bool ButtonWantsConversion(uint32_t style) {
  const uint32_t type = ButtonType(style);
  if (type == kButtonOwnerDraw)
    return false;
  return type == 0 || type == 1 || (style & kButtonPushLike);
}

// The former type cannot be recovered from the result: types 0 and 9 both end as 0xB.
// ConvertedButtonUserData must therefore be given the style from before the conversion.
uint32_t ConvertedButtonStyle(uint32_t style) {
  // Clearing bit 2 and setting 0x1B turns every type nibble into 0xB plus the mark.
  return (style & ~uint32_t(0x4)) | 0x1B;
}

// Stores the type above the four state bits: a push-like button of type 9 with no user data gets
// 0x90, meaning type 9, unchecked. User data that is not zero belongs to someone else and is kept
// as it is.
uintptr_t ConvertedButtonUserData(uint32_t style, uintptr_t userData) {
  if ((style & kButtonPushLike) && userData == 0)
    return uintptr_t(ButtonType(style)) << 4;
  return userData;
}

// Values at or above the limit are not taken for a check state, so ButtonItemLookFor ignores their
// lowest bit.
bool UserDataHoldsCheckState(uintptr_t userData) {
  return userData < kButtonUserDataLimit;
}

bool UserDataChecked(uintptr_t userData) {
  return (userData & 1) != 0;
}

uintptr_t UserDataBase(uintptr_t userData) {
  return (userData >> 4) << 4;
}

// Compares all bits above the state, so 0x90 and 0x91 are radio buttons of type 9, while 0x190 is
// not.
bool UserDataIsRadio(uintptr_t userData) {
  const uintptr_t type = userData >> 4;
  return type == 4 || type == 9;
}

// Flips bit 0 and clears the other state bits: 0x30 becomes 0x31, and 0x31 becomes 0x30 again.
uintptr_t ToggledUserData(uintptr_t userData) {
  return UserDataBase(userData) | ((~userData) & 1);
}

// With user data 0x91, state 0 gives 0x90, and a stray 0x12 gives 0x92 with type 9 intact.
uintptr_t CheckedUserData(uintptr_t userData, uintptr_t state) {
  // Only the state bits take the new state: a stray value cannot overwrite the type.
  return UserDataBase(userData) | (state & 0xF);
}

// Lists the new user data for a radio group: the chosen button first, then its neighbours back to
// the group's start, then those after it. `base` should carry no state bits, as UserDataBase
// returns it. With a group starting at 1, button 2 chosen, base 0x90 and the next group at 4, the
// result is 2:0x91, 1:0x90, 3:0x90. An index outside the list gives no updates.
std::vector<SkinCheckUpdate> RadioGroupUpdates(const std::vector<SkinSibling>& siblings,
                                               size_t chosen,
                                               uintptr_t base) {
  std::vector<SkinCheckUpdate> updates;
  if (chosen >= siblings.size())
    return updates;
  auto convertedPushLike = [&](size_t i) {
    return siblings[i].isButton && IsConvertedPushLikeStyle(siblings[i].style);
  };
  // Testing before the decrement lets the unsigned index run from `chosen` down to 0 without
  // wrapping inside the body.
  for (size_t i = chosen + 1; i-- > 0;) {
    if (!convertedPushLike(i))
      break;
    updates.push_back({i, base | (i == chosen ? 1 : 0)});
    // The button with the group style is the first of its group, so it is updated before the walk
    // stops.
    if (siblings[i].style & kWindowGroup)
      break;
  }
  for (size_t i = chosen + 1; i < siblings.size(); ++i) {
    // Going forward, the group style marks the next group's first button, so here the walk stops
    // before updating it.
    if (!convertedPushLike(i) || (siblings[i].style & kWindowGroup))
      break;
    updates.push_back({i, base});
  }
  return updates;
}

// Several messages share a family because they get the same treatment; a new message needs an
// entry here, or NeedsSkinFor refuses it.
SkinMessageFamily SkinFamilyOf(uint32_t message) {
  switch (message) {
    case kCtlColorEdit:
    case kCtlColorListBox:
    case kCtlColorScrollBar:
      return SkinMessageFamily::CtlColorWindow;
    case kCtlColorButton:
    case kCtlColorDialog:
    case kCtlColorStatic:
      return SkinMessageFamily::CtlColorFace;
    case kKillFocus:
    case kEnable:
    case kSetText:
    case kWindowPosChanged:
    case kScrollSetPos:
    case kScrollSetInfo:
    case kButtonSetState:
    case kUpdateUiState:
      return SkinMessageFamily::StateChange;
    case kPaint:
    case kPrintClient:
      return SkinMessageFamily::Paint;
    case kEraseBackground:
      return SkinMessageFamily::EraseBackground;
    case kNcPaint:
      return SkinMessageFamily::NcPaint;
    case kDrawItem:
      return SkinMessageFamily::DrawItem;
    case kGetDlgCode:
      return SkinMessageFamily::GetDlgCode;
    case kButtonGetCheck:
      return SkinMessageFamily::GetCheck;
    case kButtonSetCheck:
      return SkinMessageFamily::SetCheck;
    case kButtonSetStyle:
      return SkinMessageFamily::SetStyle;
    default:
      return SkinMessageFamily::None;
  }
}

// Exclusion applies only to the default branch. Draw-item messages pass for every window, and
// converted buttons keep their dialog-code handling even where the window is excluded.
bool NeedsSkinFor(const SkinWindowFacts& facts, uint32_t message) {
  const SkinMessageFamily family = SkinFamilyOf(message);
  switch (family) {
    case SkinMessageFamily::None:
      return false;
    case SkinMessageFamily::DrawItem:
      return true;
    case SkinMessageFamily::GetDlgCode:
      return facts.windowClass == SkinClass::Button && IsConvertedButtonStyle(facts.style);
    default:
      return !facts.excluded && NeedsSkinNotExcluded(facts, family);
  }
}

// Either of the two bits is enough to exclude.
bool DialogStyleExcludesSkin(uint32_t dialogStyle) {
  return (dialogStyle & 0x300) != 0;
}

// True means that no entry exists and nothing was counted: the caller must subclass the window and
// then call RegistryRecord.
bool RegistryCountUse(SkinRegistry& registry, uintptr_t window) {
  auto found = registry.entries.find(window);
  if (found == registry.entries.end())
    return true;
  ++found->second.useCount;
  return false;
}

void RegistryRecord(SkinRegistry& registry, uintptr_t window, uintptr_t previousProc) {
  // The count starts at 1 for the use that RegistryCountUse left uncounted. A zero procedure makes
  // no entry, so there is never a null one to restore.
  if (previousProc)
    registry.entries[window] = SubclassEntry{previousProc, 1};
}

// Writes `*restore` only when it returns true. With three uses pending, two calls return false and
// the third hands out the procedure and drops the entry.
bool RegistryEndUse(SkinRegistry& registry, uintptr_t window, uintptr_t* restore) {
  auto found = registry.entries.find(window);
  if (found == registry.entries.end())
    return false;
  if (--found->second.useCount > 0)
    return false;
  *restore = found->second.previousProc;
  // Erasing invalidates `found`, so the procedure has to be read before this.
  registry.entries.erase(found);
  return true;
}

uintptr_t RegistryPreviousProc(const SkinRegistry& registry, uintptr_t window) {
  auto found = registry.entries.find(window);
  return found == registry.entries.end() ? 0 : found->second.previousProc;
}

uint32_t StateChangeRedrawFlags(SkinClass windowClass, uint32_t message, uint32_t style) {
  // Must come before the class test below, which would give these size boxes and grips 0x521
  // instead of no redraw.
  if (windowClass == SkinClass::ScrollBar && message == kWindowPosChanged &&
      (style & (kScrollSizeBox | kScrollSizeGrip)))
    return 0;
  // The two results differ only in bit 0x100, which these three classes get in addition.
  if (IsAnyOf(windowClass, {SkinClass::Static, SkinClass::Button, SkinClass::ScrollBar}))
    return 0x521;
  return 0x421;
}

SkinPainter ClientPainterFor(SkinClass windowClass, uint32_t style) {
  switch (windowClass) {
    case SkinClass::Button: {
      // Tested before the type, so a push-like check box is passed on instead of being painted as
      // a box with a label.
      if (style & kButtonPushLike)
        return SkinPainter::PassOn;
      const uint32_t type = ButtonType(style);
      if (type == kButtonGroupBox)
        return SkinPainter::GroupBox;
      if (type == 2 || type == 3 || type == 6)
        return SkinPainter::CheckBox;
      if (type == 4 || type == 9)
        return SkinPainter::RadioButton;
      return SkinPainter::PassOn;
    }
    case SkinClass::Static:
      return SkinPainter::Static;
    case SkinClass::ComboBox:
      return SkinPainter::ComboBox;
    case SkinClass::ScrollBar:
      return SkinPainter::ScrollBar;
    case SkinClass::Header:
      return SkinPainter::Header;
    case SkinClass::ListView:
      return SkinPainter::ListView;
    case SkinClass::Tab:
      return SkinPainter::Tab;
    case SkinClass::Trackbar:
      return SkinPainter::Trackbar;
    case SkinClass::Toolbar:
      return SkinPainter::Toolbar;
    case SkinClass::StatusBar:
      return SkinPainter::StatusBar;
    case SkinClass::Menu:
      return SkinPainter::MenuFrame;
    default:
      return SkinPainter::PassOn;
  }
}

// A static that reaches the last line, such as a disabled text label of type 0, has its background
// filled; sunken, framed and etched ones are invalidated instead.
SkinErase EraseActionFor(SkinClass windowClass, uint32_t style) {
  if ((windowClass == SkinClass::Button && ButtonType(style) == kButtonGroupBox) ||
      IsAnyOf(windowClass,
              {SkinClass::ComboBox, SkinClass::Edit, SkinClass::Toolbar, SkinClass::StatusBar}))
    return SkinErase::Skip;
  if (windowClass == SkinClass::Static) {
    const uint32_t type = style & 0x1F;
    if ((style & kStaticSunken) || type == 0x12 || type == 8 || type == 0x10 || type == 0x11)
      return SkinErase::InvalidateNoErase;
  }
  return SkinErase::Fill;
}

// Edits, combo list boxes and tree views get a border only if they have an edge style, whereas
// list boxes, combo boxes, list views and progress bars get one regardless.
SkinNcDecision NcPaintActionFor(SkinClass windowClass, uint32_t style, uint32_t exStyle) {
  const bool edged = (exStyle & (kExClientEdge | kExStaticEdge)) != 0;
  bool bordered = false;
  switch (windowClass) {
    case SkinClass::Edit:
    case SkinClass::ComboLBox:
    case SkinClass::TreeView:
      bordered = edged;
      break;
    case SkinClass::ListBox:
    case SkinClass::ComboBox:
    case SkinClass::ListView:
    case SkinClass::Progress:
      bordered = true;
      break;
    case SkinClass::Static:
      bordered = (style & kStaticSunken) || (exStyle & kExClientEdge);
      break;
    case SkinClass::Menu:
      return {SkinNcPaint::MenuFrame, 0};
    default:
      break;
  }
  if (!bordered)
    return {SkinNcPaint::PassOn, 0};
  // The static edge wins if both edge styles are set, giving 2; a bordered control without it,
  // even one with no edge at all, gets 10.
  return {SkinNcPaint::Border, (exStyle & kExStaticEdge) ? 2u : 10u};
}

// Answers 0 only for a Tab key press, so the button does not claim that key. A query without a
// message, and other keys, get 4.
uint32_t ConvertedButtonDlgCode(bool hasMessage, uint32_t message, uintptr_t key) {
  constexpr uintptr_t kTab = 9;
  if (hasMessage && message == kKeyDown && key == kTab)
    return 0;
  return 4;
}

// Replaces the whole request, not just its type bits, so a converted button stays owner-drawn when
// the program asks for another style. Other buttons get what was requested.
uintptr_t ConvertedButtonRequestedStyle(uint32_t style, uintptr_t requested) {
  if (IsConvertedButtonStyle(style) && requested != kButtonOwnerDraw)
    return kButtonOwnerDraw;
  return requested;
}

// An answer counts as the window's own choice only if it is neither zero nor what default handling
// would have returned.
bool KeepOwnColourAnswer(intptr_t ownAnswer, intptr_t defaultAnswer) {
  return ownAnswer != 0 && ownAnswer != defaultAnswer;
}

// For a push-like button with user data 0x91 that is held down, the pressed and selected flags are
// removed, the checked flag is set from bit 0, and the offset becomes 1.
ButtonItemLook ButtonItemLookFor(uint32_t itemState, uint32_t style, uintptr_t userData) {
  ButtonItemLook look = {0, itemState, 0, false};
  if (itemState & kItemSelected)
    look.faceFlags |= kFacePressed;
  if (itemState & kItemDisabled)
    look.faceFlags |= kFaceDisabled;
  if (itemState & kItemChecked)
    look.faceFlags |= kFaceChecked;
  const bool pushLike = (style & kButtonPushLike) != 0;
  if (pushLike) {
    // A push-like button shows its kept check state, not the mouse's press.
    look.faceFlags &= ~kFacePressed;
    look.itemState &= ~kItemSelected;
    if (UserDataHoldsCheckState(userData) && UserDataChecked(userData))
      look.faceFlags |= kFaceChecked;
  }
  if (style & kButtonFlat)
    look.faceFlags |= kFaceFlat;
  // Computed after the push-like changes, so an unchecked push-like button does not shift its
  // content while the mouse holds it.
  look.offset = (look.faceFlags & (kFacePressed | kFaceChecked)) ? 1 : 0;
  look.focusRectangle = (itemState & kItemFocus) && !(itemState & kItemDisabled) && !pushLike;
  return look;
}

// Differs from ButtonCaptionDrawFlags only by 0x400. The remaining bit must match there, or the
// caption would be measured with another layout than it is drawn with.
uint32_t ButtonCaptionMeasureFlags(uint32_t style) {
  return (style & kButtonMultiline) ? 0x410 : 0x420;
}

uint32_t ButtonCaptionDrawFlags(uint32_t style) {
  return (style & kButtonMultiline) ? 0x10 : 0x20;
}

// For an item of 0,0,75,23 a single-line caption gets 2,2,73,21, and a multi-line one 4,2,71,21.
SkinRect ButtonCaptionBox(SkinRect item, uint32_t style) {
  const int side = (style & kButtonMultiline) ? 4 : 2;
  return SkinRect{item.left + side, item.top + 2, item.right - side, item.bottom - 2};
}

// A box from 2 to 73 and a text 31 wide give left 22 and right 53 when centred. Text wider than
// the box is not cut: centring makes it stick out on both sides.
SkinRect PlaceButtonCaption(SkinRect box,
                            uint32_t style,
                            int textWidth,
                            int textHeight,
                            bool selected) {
  SkinRect r = box;
  switch (style & 0x300) {
    case 0x100:
      r.right = r.left + textWidth;
      break;
    case 0x200:
      r.left = r.right - textWidth;
      break;
    // Reached with neither alignment bit or with both, so centring is the default; the vertical
    // switch works the same way.
    default:
      r.left += (r.right - r.left - textWidth) / 2;
      r.right = r.left + textWidth;
      break;
  }
  switch (style & 0xC00) {
    case 0x400:
      r.bottom = r.top + textHeight;
      break;
    case 0x800:
      r.top = r.bottom - textHeight;
      break;
    default:
      r.top += (r.bottom - r.top - textHeight) / 2;
      r.bottom = r.top + textHeight;
      break;
  }
  if (selected) {
    r.left += 1;
    r.right += 1;
    r.top += 1;
    r.bottom += 1;
  }
  return r;
}

// An inner width of 18, a bitmap of 16 and offset 1 give x = inner.left + 2. The clamp includes
// the offset, so a bitmap well over the inner size stays at the inner corner, pressed or not.
void ButtonBitmapOrigin(SkinRect item, int width, int height, int offset, int* x, int* y) {
  const SkinRect inner = {item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
  *x = inner.left + std::max(0, (inner.right - inner.left - width) / 2 + offset);
  *y = inner.top + std::max(0, (inner.bottom - inner.top - height) / 2 + offset);
}

TabTextPlacement PlaceTabText(SkinRect item,
                              int textWidth,
                              int textHeight,
                              bool buttons,
                              bool selected) {
  const int itemWidth = item.right - item.left;
  const int itemHeight = item.bottom - item.top;
  // Unselected tabs of a normal tab control sit lower than the selected one.
  const int lift = (!buttons && !selected) ? 2 : 0;
  // An item from 10 to 70 puts a text 40 wide at x 20. A text of 90 starts at the item's left edge
  // and is limited to a width of 60.
  return TabTextPlacement{item.left + std::max(0, (itemWidth - textWidth) / 2),
                          item.top + std::max(0, (itemHeight - textHeight) / 2) + lift,
                          std::min(textWidth, itemWidth), std::min(textHeight, itemHeight)};
}

// `key` must be an upper-case letter from A to Z; the caption's letter is folded, so "&save"
// matches 'S'. A null caption has no mnemonic.
bool CaptionHasMnemonic(const char16_t* caption, int key) {
  if (!caption || key < 'A' || key > 'Z')
    return false;
  // Looking one character ahead ends the loop before the last one, so a trailing ampersand is not
  // paired with the terminator.
  for (int i = 0; caption[i] && caption[i + 1]; ++i) {
    if (caption[i] == u'&' && FoldAscii(caption[i + 1]) == char16_t(key))
      return true;
  }
  return false;
}

// The control skin's decisions: the dark scheme, class recognition, which messages it
// sees, the conversion of push buttons and their check states, the registry's
// counting, and the placement rules of owner-drawn buttons and tabs.
#include <gtest/gtest.h>

#include "skin/skin_rules.h"

namespace {

// Message numbers as the system defines them.
constexpr uint32_t kKillFocus = 0x8, kEnable = 0xA, kSetText = 0xC, kPaint = 0xF, kErase = 0x14,
                   kDrawItem = 0x2B, kPosChanged = 0x47, kNcPaint = 0x85, kGetDlgCode = 0x87,
                   kGetCheck = 0xF0, kSetCheck = 0xF1, kSetState = 0xF3, kSetStyle = 0xF4,
                   kCtlColorMsgBox = 0x132, kCtlColorEdit = 0x133, kCtlColorStatic = 0x138,
                   kPrintClient = 0x318, kMouseMove = 0x200;

// BS_PUSHLIKE with BS_CHECKBOX: a check box that looks like a push button. The push-like bit alone
// moves it out of the check box rules and into those for converted buttons.
constexpr uint32_t kPushLikeCheckBox = 0x1000 | 2;
// The low nibble 0xB is BS_OWNERDRAW. The 0x10 above it marks a button the skin converted, so it
// can be told from one that was created owner-drawn as plain 0xB.
constexpr uint32_t kConvertedPushLikeRadio = 0x1000 | 0x1B;

// Leaves the two trailing flags false. The tests that need one set it themselves: the exclusion
// test assigns `excluded`, and the "menu not animated" case spells out all six values.
SkinWindowFacts Facts(SkinClass c, uint32_t style = 0, uint32_t exStyle = 0, bool enabled = true) {
  return SkinWindowFacts{c, style, exStyle, enabled, false, false};
}

}  // namespace

// The count and the membership check work together. Each index is visited once and every override
// must be in the list, so reaching 19 proves that all 19 listed entries are set.
TEST(SkinScheme, DarkSchemeSetsNineteenGreysAndLeavesTheRestToTheSystem) {
  const int overridden[] = {2, 3, 4, 5, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28};
  int count = 0;
  for (int i = 0; i < kSkinPaletteSize; ++i) {
    // The "no colour" value has to differ from 0, because index 22 answers black and must still be
    // counted as an override.
    const int32_t c = DarkSchemeColour(i);
    if (c == kNoSkinColour)
      continue;
    ++count;
    EXPECT_NE(std::find(std::begin(overridden), std::end(overridden), i), std::end(overridden))
        << i;
    // Greys: the byte order of COLORREF does not matter.
    EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF) << i;
    // With the comparison before it, this makes all three colour bytes equal, as in 0x464646.
    EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF) << i;
  }
  EXPECT_EQ(count, 19);
  EXPECT_EQ(DarkSchemeColour(15), 0x464646);
  EXPECT_EQ(DarkSchemeColour(5), 0x414141);
  // The light and dark roles are inverted: 3-D light is black, a real override.
  EXPECT_EQ(DarkSchemeColour(22), 0x000000);
  // Index 21 is the system's 3-D dark shadow and index 22 its 3-D light, so the "shadow" is the
  // brighter of the two here.
  EXPECT_EQ(DarkSchemeColour(21), 0x323232);
  EXPECT_EQ(DarkSchemeColour(-1), kNoSkinColour);
  EXPECT_EQ(DarkSchemeColour(30), kNoSkinColour);
}

// The limit of 18 is the exact length of "msctls_statusbar32", so anything appended to that name
// is ignored. Shorter names are still compared to their end: "Buttons" is not "Button". An empty
// or null name is answered with Other.
TEST(SkinClasses, NamesCompareCaseInsensitivelyOnTheirFirstEighteenCharacters) {
  struct Case {
    const char16_t* name;
    SkinClass expected;
  } cases[] = {
      {u"Button", SkinClass::Button},
      {u"BUTTON", SkinClass::Button},
      {u"button", SkinClass::Button},
      {u"Buttons", SkinClass::Other},
      {u"Butto", SkinClass::Other},
      {u"ComboLBox", SkinClass::ComboLBox},
      {u"ComboBox", SkinClass::ComboBox},
      {u"#32770", SkinClass::Dialog},
      {u"#32768", SkinClass::Menu},
      {u"msctls_statusbar32", SkinClass::StatusBar},
      // Longer than 18 characters: only the first 18 count.
      {u"msctls_statusbar32_extended", SkinClass::StatusBar},
      {u"msctls_trackbar32", SkinClass::Trackbar},
      {u"msctls_trackbar32xy", SkinClass::Other},  // 19 characters, 18 of them not a name
      {u"SysTabControl32", SkinClass::Tab},
      {u"Tarnwick", SkinClass::Other},
      {u"", SkinClass::Other},
      {nullptr, SkinClass::Other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifySkinClassName(c.name), c.expected);
}

// Unlike the class names above, this name is compared exactly and over its whole length, so both a
// longer and a shorter spelling fail.
TEST(SkinClasses, CtrlNotifySinkMatchesOnlyInItsOwnLetterCase) {
  EXPECT_TRUE(IsCtrlNotifySinkName(u"CtrlNotifySink"));
  EXPECT_FALSE(IsCtrlNotifySinkName(u"ctrlnotifysink"));
  EXPECT_FALSE(IsCtrlNotifySinkName(u"CtrlNotifySinkX"));
  EXPECT_FALSE(IsCtrlNotifySinkName(u"CtrlNotify"));
}

// Each row pairs the facts about a window with one message. For buttons the low nibble of the
// style is the type: 2 and 3 are check boxes, 5 a three-state box, 7 a group box and 9 an
// automatic radio button.
TEST(SkinMessages, NeedsSkinTableByMessageFamily) {
  // The first two are static control styles, passed as `style`. The static edge is an extended
  // style and goes in the third argument of Facts; in the second it would test a different bit.
  const uint32_t kEtchedHorz = 0x10, kSunken = 0x1000, kStaticEdge = 0x20000;
  struct Case {
    // Printed on failure, since neither the facts nor the message number would identify the row.
    const char* what;
    SkinWindowFacts facts;
    uint32_t message;
    bool expected;
  } cases[] = {
      // State changes: check boxes, radio buttons, group boxes and some classes.
      {"check box text", Facts(SkinClass::Button, 3), kSetText, true},
      {"radio focus", Facts(SkinClass::Button, 9), kKillFocus, true},
      {"group box enable", Facts(SkinClass::Button, 7), kEnable, true},
      {"three-state never", Facts(SkinClass::Button, 5), kSetState, false},
      {"push-like check box", Facts(SkinClass::Button, kPushLikeCheckBox), kSetText, false},
      {"push button", Facts(SkinClass::Button, 0), kSetText, false},
      {"edit moved", Facts(SkinClass::Edit), kPosChanged, true},
      {"list box moved", Facts(SkinClass::ListBox), kPosChanged, false},
      // Client painting.
      {"check box paint", Facts(SkinClass::Button, 2), kPaint, true},
      {"check box print", Facts(SkinClass::Button, 2), kPrintClient, true},
      {"plain static", Facts(SkinClass::Static, 0), kPaint, false},
      {"disabled static", Facts(SkinClass::Static, 0, 0, false), kPaint, true},
      {"sunken static", Facts(SkinClass::Static, kSunken), kPaint, true},
      {"etched line", Facts(SkinClass::Static, kEtchedHorz), kPaint, true},
      {"static edge", Facts(SkinClass::Static, 0, kStaticEdge), kPaint, true},
      {"trackbar", Facts(SkinClass::Trackbar), kPaint, true},
      {"edit paint", Facts(SkinClass::Edit), kPaint, false},
      {"progress paint", Facts(SkinClass::Progress), kPaint, false},
      {"menu paint", Facts(SkinClass::Menu), kPaint, true},
      // Background.
      {"group box erase", Facts(SkinClass::Button, 7), kErase, true},
      {"check box erase", Facts(SkinClass::Button, 2), kErase, false},
      {"static edge erase", Facts(SkinClass::Static, 0, kStaticEdge), kErase, false},
      {"status bar erase", Facts(SkinClass::StatusBar), kErase, true},
      {"menu animated", Facts(SkinClass::Menu), kErase, false},
      {"menu not animated", SkinWindowFacts{SkinClass::Menu, 0, 0, true, false, true}, kErase,
       true},
      // Non-client borders.
      {"edit client edge", Facts(SkinClass::Edit, 0, 0x200), kNcPaint, true},
      {"edit no edge", Facts(SkinClass::Edit), kNcPaint, false},
      {"combo list", Facts(SkinClass::ComboLBox), kNcPaint, true},
      {"sunken static border", Facts(SkinClass::Static, kSunken), kNcPaint, true},
      // Owner drawing: any window.
      {"draw item", Facts(SkinClass::Other), kDrawItem, true},
      // Converted buttons.
      {"converted dialog code", Facts(SkinClass::Button, 0x1B), kGetDlgCode, true},
      {"push button dialog code", Facts(SkinClass::Button, 0), kGetDlgCode, false},
      {"converted push-like get", Facts(SkinClass::Button, kConvertedPushLikeRadio), kGetCheck,
       true},
      {"converted get", Facts(SkinClass::Button, 0x1B), kGetCheck, false},
      {"check box set", Facts(SkinClass::Button, 3), kSetCheck, true},
      {"converted push-like set", Facts(SkinClass::Button, kConvertedPushLikeRadio), kSetCheck,
       true},
      {"converted style", Facts(SkinClass::Button, 0x1B), kSetStyle, true},
      {"unconverted style", Facts(SkinClass::Button, 1), kSetStyle, false},
      // Colour messages go to parents of any class; the message box's is passed on.
      {"colour to a dialog", Facts(SkinClass::Dialog), kCtlColorStatic, true},
      {"colour to a program window", Facts(SkinClass::Other), kCtlColorEdit, true},
      {"message box colour", Facts(SkinClass::Dialog), kCtlColorMsgBox, false},
      {"other message", Facts(SkinClass::Button, 2), kMouseMove, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeedsSkinFor(c.facts, c.message), c.expected) << c.what;
}

// Exclusion overrides the table above: the same check box that is painted there is refused here.
// Two messages are let through regardless, owner drawing and, for a converted button, the dialog
// code question.
TEST(SkinMessages, ExcludedDialogsGetOnlyOwnerDrawingAndDialogCodes) {
  EXPECT_TRUE(DialogStyleExcludesSkin(0x100));  // DS_NOIDLEMSG
  EXPECT_TRUE(DialogStyleExcludesSkin(0x200));  // DS_SETFOREGROUND
  // The modal frame, font and control bits are ordinary dialog styles and must not switch the skin
  // off.
  EXPECT_FALSE(DialogStyleExcludesSkin(0x80 | 0x40 | 0x400));
  SkinWindowFacts inside = Facts(SkinClass::Button, 2);
  inside.excluded = true;
  // Background erasing is refused for a check box even without exclusion, so that message proves
  // nothing new. Painting is the telling one, since it would otherwise be accepted.
  for (uint32_t message : {kPaint, kSetText, kSetCheck, kCtlColorStatic, kNcPaint, kErase})
    EXPECT_FALSE(NeedsSkinFor(inside, message)) << message;
  EXPECT_TRUE(NeedsSkinFor(inside, kDrawItem));
  // Turns the same facts into a converted button while `excluded` stays set.
  inside.style = 0x1B;
  EXPECT_TRUE(NeedsSkinFor(inside, kGetDlgCode));
}

// Conversion replaces the low type nibble with 0x1B and keeps the other bits: 0x28301 becomes
// 0x2831B. The type would then be lost, so for push-like buttons it moves to the high nibble of
// the user data: type 2 gives 0x20, type 9 gives 0x90. User data that is already non-zero wins
// over that.
TEST(SkinButtons, ConversionOfStylesAndUserData) {
  struct Case {
    uint32_t style;
    uintptr_t userData;
    bool converted;
    // Expected style and user data after conversion. Rows that are not converted repeat their
    // input here, and the loop does not check it.
    uint32_t style2;
    uintptr_t userData2;
  } cases[] = {
      {0x0, 0, true, 0x1B, 0},                                // push button
      {0x1, 0, true, 0x1B, 0},                                // default push button
      {0x00020001 | 0x8000 | 0x300, 0, true, 0x0002831B, 0},  // group, flat, centred kept
      {0x1000 | 2, 0, true, 0x101B, 0x20},                    // push-like check box
      {0x1000 | 3, 0x77, true, 0x101B, 0x77},                 // its user data is kept
      {0x1000 | 9, 0, true, 0x101B, 0x90},                    // push-like auto radio
      {0x80 | 0, 0, true, 0x9B, 0},                           // bitmap button
      {0xB, 0, false, 0xB, 0},                                // already owner-drawn
      {0x3, 0, false, 0x3, 0},                                // plain check box
      {0x7, 0, false, 0x7, 0},                                // group box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonWantsConversion(c.style), c.converted) << std::hex << c.style;
    // The conversion functions are asked only about styles that passed the test above, so their
    // answer for other styles is not pinned down here.
    if (!c.converted)
      continue;
    const uint32_t style = ConvertedButtonStyle(c.style);
    EXPECT_EQ(style, c.style2) << std::hex << c.style;
    EXPECT_TRUE(IsConvertedButtonStyle(style));
    // The push-like bit must survive conversion, because it separates a button with a check state
    // from a plain push button.
    EXPECT_EQ(IsConvertedPushLikeStyle(style), (c.style & 0x1000) != 0);
    // Takes the style from before the conversion; the converted one no longer contains the type to
    // be stored.
    EXPECT_EQ(ConvertedButtonUserData(c.style, c.userData), c.userData2) << std::hex << c.style;
  }
}

// The user data is one small number: the creation type in the high nibble and the check state in
// the low one, with 0 unchecked, 1 checked and 2 indeterminate. 0x42 is thus a type 4 radio button
// in the indeterminate state.
TEST(SkinButtons, CheckStateInUserData) {
  EXPECT_FALSE(UserDataChecked(0x42));  // indeterminate reads as unchecked
  EXPECT_TRUE(UserDataChecked(0x21));
  // The largest value accepted as a check state is 254. Anything above it is taken as data
  // belonging to someone else.
  EXPECT_TRUE(UserDataHoldsCheckState(254));
  EXPECT_FALSE(UserDataHoldsCheckState(255));
  EXPECT_FALSE(UserDataHoldsCheckState(uintptr_t(-8)));  // someone's pointer
  // A push-like check box clicked twice is back where it started.
  EXPECT_EQ(ToggledUserData(0x20), 0x21u);
  EXPECT_EQ(ToggledUserData(ToggledUserData(0x20)), 0x20u);
  // Indeterminate counts as unchecked when toggled, so 2 goes to 1 and not to 0. The type nibble 3
  // stays.
  EXPECT_EQ(ToggledUserData(0x32), 0x31u);
  // Setting a state replaces the low nibble and leaves type 2 in place.
  EXPECT_EQ(CheckedUserData(0x21, 0), 0x20u);
  EXPECT_EQ(CheckedUserData(0x20, 2), 0x22u);
  // A stray state value cannot overwrite the creation type.
  EXPECT_EQ(CheckedUserData(0x20, 0x101), 0x21u);
  // Types 4 and 9 are the plain and the automatic radio button; the state in the low nibble plays
  // no part, as 0x91 shows.
  EXPECT_TRUE(UserDataIsRadio(0x40));
  EXPECT_TRUE(UserDataIsRadio(0x91));
  EXPECT_FALSE(UserDataIsRadio(0x20));
}

// The walk starts at the given index and goes both ways until a group boundary. It changes nothing
// itself but returns index and new user data pairs, in which the starting button is checked and
// its neighbours are unchecked.
TEST(SkinButtons, RadioWalkChecksOneOfItsGroupOnly) {
  const uint32_t group = kWindowGroup;
  const uint32_t radio = kConvertedPushLikeRadio;
  // A static, four converted push-like radios (the first with WS_GROUP), then a new
  // group of one more radio.
  const std::vector<SkinSibling> siblings = {
      {false, 0},    {true, radio | group}, {true, radio},
      {true, radio}, {true, radio},         {true, radio | group},
  };
  const std::vector<SkinCheckUpdate> updates = RadioGroupUpdates(siblings, 3, 0x40);
  ASSERT_EQ(updates.size(), 4u);
  // 9 is a marker for "not written". Starting from 0x40 would hide the difference between a button
  // that was unchecked and one the walk never reached.
  uintptr_t data[6] = {9, 9, 9, 9, 9, 9};
  for (const SkinCheckUpdate& u : updates)
    data[u.index] = u.userData;
  EXPECT_EQ(data[0], 9u);
  EXPECT_EQ(data[1], 0x40u);
  EXPECT_EQ(data[2], 0x40u);
  EXPECT_EQ(data[3], 0x41u);
  EXPECT_EQ(data[4], 0x40u);
  EXPECT_EQ(data[5], 9u);  // after the next WS_GROUP: untouched

  // The middle of three, the first with WS_GROUP.
  const std::vector<SkinSibling> three = {{true, radio | group}, {true, radio}, {true, radio}};
  // Starting in the middle shows both directions: backwards up to and including the button with
  // WS_GROUP, and forwards to the end of the list.
  const std::vector<SkinCheckUpdate> middle = RadioGroupUpdates(three, 1, 0x40);
  ASSERT_EQ(middle.size(), 3u);
  uintptr_t got[3] = {};
  for (const SkinCheckUpdate& u : middle)
    got[u.index] = u.userData;
  EXPECT_EQ(got[0], 0x40u);
  EXPECT_EQ(got[1], 0x41u);
  EXPECT_EQ(got[2], 0x40u);

  // The walk stops at a window that is not a converted push-like button, both ways.
  const std::vector<SkinSibling> broken = {
      {true, radio | group}, {true, 0x1B}, {true, radio}, {false, radio}, {true, radio}};
  // Index 1 lacks the push-like bit, and index 3 has the right style but is flagged as not a
  // button. Both neighbours stop the walk, so the start is the single update and the radios at 0
  // and 4 are not reached.
  EXPECT_EQ(RadioGroupUpdates(broken, 2, 0x90).size(), 1u);
  // A start index beyond the five siblings gives no updates instead of reading past the end.
  EXPECT_TRUE(RadioGroupUpdates(broken, 9, 0x90).empty());
}

// The calls form a fixed sequence. RegistryCountUse returns true when the caller has to subclass
// the window and then pass the old procedure to RegistryRecord. Each counted use is closed by one
// RegistryEndUse, and the one that brings the count to zero returns true and hands back the
// procedure to restore.
TEST(SkinRegistry, NestedMessagesSubclassOnceAndRestoreOnce) {
  SkinRegistry registry;
  const uintptr_t window = 0x1234, proc = 0xABCD;
  // The first message subclasses; the nested one only counts.
  ASSERT_TRUE(RegistryCountUse(registry, window));
  // Has to come before the nested use, which relies on the recorded procedure being there.
  RegistryRecord(registry, window, proc);
  EXPECT_FALSE(RegistryCountUse(registry, window));
  EXPECT_EQ(registry.entries.at(window).useCount, 2);
  EXPECT_EQ(RegistryPreviousProc(registry, window), proc);
  uintptr_t restore = 0;
  // Count 2 drops to 1: the window is still in use, so `restore` is left untouched.
  EXPECT_FALSE(RegistryEndUse(registry, window, &restore));
  EXPECT_EQ(restore, 0u);
  EXPECT_TRUE(RegistryEndUse(registry, window, &restore));
  EXPECT_EQ(restore, proc);
  EXPECT_TRUE(registry.entries.empty());
  // Once gone, nothing more is restored and there is no previous procedure.
  restore = 0;
  EXPECT_FALSE(RegistryEndUse(registry, window, &restore));
  EXPECT_EQ(restore, 0u);
  EXPECT_EQ(RegistryPreviousProc(registry, window), 0u);
}

TEST(SkinRegistry, FailedSubclassingLeavesNoEntry) {
  SkinRegistry registry;
  ASSERT_TRUE(RegistryCountUse(registry, 7));
  // A previous procedure of 0 means the subclassing failed. The entry is dropped at once, so the
  // closing call below has nothing to restore and cannot put a null procedure on the window.
  RegistryRecord(registry, 7, 0);
  EXPECT_TRUE(registry.entries.empty());
  uintptr_t restore = 0;
  EXPECT_FALSE(RegistryEndUse(registry, 7, &restore));
}

// 0x521 is RDW_INVALIDATE, RDW_NOERASE, RDW_UPDATENOW and RDW_FRAME together. The combo box gets
// 0x421, the same without RDW_UPDATENOW, so its repaint waits for the next paint message. 0 means
// no redraw.
TEST(SkinWindowProc, RedrawAfterStateChanges) {
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::Static, kSetText, 0), 0x521u);
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::Button, kEnable, 3), 0x521u);
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::ComboBox, kSetText, 0), 0x421u);
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::ScrollBar, kPosChanged, 0x10), 0u);  // size grip
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::ScrollBar, kPosChanged, 0x8), 0u);   // size box
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::ScrollBar, kPosChanged, 0x1), 0x521u);
  // The size grip style suppresses the redraw for a move, but not for an enable change.
  EXPECT_EQ(StateChangeRedrawFlags(SkinClass::ScrollBar, kEnable, 0x10), 0x521u);
}

// Three separate decisions for one window: who paints the client area, what happens to the
// background, and which border is drawn. PassOn leaves the message to the window's own procedure.
TEST(SkinWindowProc, PaintEraseAndBorderDecisions) {
  EXPECT_EQ(ClientPainterFor(SkinClass::Button, 7), SkinPainter::GroupBox);
  EXPECT_EQ(ClientPainterFor(SkinClass::Button, 6), SkinPainter::CheckBox);
  EXPECT_EQ(ClientPainterFor(SkinClass::Button, 4), SkinPainter::RadioButton);
  EXPECT_EQ(ClientPainterFor(SkinClass::Button, 0x1000 | 2), SkinPainter::PassOn);
  // Type 5 is passed on here and refused in the message table above, while type 6, the automatic
  // three-state box, is painted as a check box. The two functions must agree on this.
  EXPECT_EQ(ClientPainterFor(SkinClass::Button, 5), SkinPainter::PassOn);
  EXPECT_EQ(ClientPainterFor(SkinClass::StatusBar, 0), SkinPainter::StatusBar);
  EXPECT_EQ(ClientPainterFor(SkinClass::Edit, 0), SkinPainter::PassOn);
  EXPECT_EQ(ClientPainterFor(SkinClass::Menu, 0), SkinPainter::MenuFrame);

  EXPECT_EQ(EraseActionFor(SkinClass::Button, 7), SkinErase::Skip);
  EXPECT_EQ(EraseActionFor(SkinClass::Toolbar, 0), SkinErase::Skip);
  // Sunken and frame statics are invalidated without erasing, whereas a plain static further down
  // has its background filled.
  EXPECT_EQ(EraseActionFor(SkinClass::Static, 0x1000), SkinErase::InvalidateNoErase);
  EXPECT_EQ(EraseActionFor(SkinClass::Static, 0x8), SkinErase::InvalidateNoErase);
  EXPECT_EQ(EraseActionFor(SkinClass::Static, 0), SkinErase::Fill);
  EXPECT_EQ(EraseActionFor(SkinClass::ListView, 0), SkinErase::Fill);

  struct Case {
    SkinClass c;
    uint32_t style, exStyle;
    SkinNcPaint action;
    // Edge bits in the system's numbering: 10 is the full sunken edge, outer 2 plus inner 8, and 2
    // is the thin outer one. A client edge gives an edit control 10, a static edge gives it 2.
    uint32_t edge;
  } cases[] = {
      {SkinClass::Edit, 0, 0x200, SkinNcPaint::Border, 10},
      {SkinClass::Edit, 0, 0x20000, SkinNcPaint::Border, 2},
      {SkinClass::Edit, 0, 0, SkinNcPaint::PassOn, 0},
      {SkinClass::ComboLBox, 0, 0, SkinNcPaint::PassOn, 0},
      {SkinClass::ListBox, 0, 0, SkinNcPaint::Border, 10},
      {SkinClass::Progress, 0x00800000, 0, SkinNcPaint::Border, 10},
      {SkinClass::Static, 0x1000, 0, SkinNcPaint::Border, 10},
      {SkinClass::Static, 0, 0x20000, SkinNcPaint::PassOn, 0},
      {SkinClass::Menu, 0, 0, SkinNcPaint::MenuFrame, 0},
  };
  for (const Case& c : cases) {
    const SkinNcDecision d = NcPaintActionFor(c.c, c.style, c.exStyle);
    EXPECT_EQ(d.action, c.action) << int(c.c);
    // The edge means something just for a drawn border, so the other actions are compared by
    // action alone.
    if (d.action == SkinNcPaint::Border) {
      EXPECT_EQ(d.edge, c.edge) << int(c.c);
    }
  }
}

TEST(SkinWindowProc, ConvertedButtonMessages) {
  // 0 lets the dialog use Tab to move the focus. Every other case below answers 4,
  // DLGC_WANTALLKEYS, including a query that carries no message.
  EXPECT_EQ(ConvertedButtonDlgCode(true, 0x100, 9), 0u);  // Tab key-down
  EXPECT_EQ(ConvertedButtonDlgCode(false, 0, 0), 4u);
  EXPECT_EQ(ConvertedButtonDlgCode(true, 0x100, 0x20), 4u);
  EXPECT_EQ(ConvertedButtonDlgCode(true, 0x101, 9), 4u);    // Tab key-up
  // A request for the default push button style would overwrite the owner-draw type and end the
  // skin's drawing, so a converted button gets 0xB whatever type is asked for.
  EXPECT_EQ(ConvertedButtonRequestedStyle(0x1B, 1), 0xBu);  // BS_DEFPUSHBUTTON
  EXPECT_EQ(ConvertedButtonRequestedStyle(0x1B, 0xB), 0xBu);
  EXPECT_EQ(ConvertedButtonRequestedStyle(0x1, 0), 0u);  // not converted
  // An answer is kept when it is non-zero and differs from the second value.
  EXPECT_TRUE(KeepOwnColourAnswer(0x5555, 0x1111));
  EXPECT_FALSE(KeepOwnColourAnswer(0x1111, 0x1111));
  EXPECT_FALSE(KeepOwnColourAnswer(0, 0x1111));
}

// Item state, button style and user data go in; face flags, caption offset and the focus rectangle
// come out. The user data matters for push-like styles, where it carries the check state.
TEST(SkinWindowProc, ButtonItemLook) {
  // Pressed push button: sunken, content one pixel right and down, focus rectangle.
  ButtonItemLook look = ButtonItemLookFor(kItemSelected | kItemFocus, 0x1B, 0);
  EXPECT_EQ(look.faceFlags, kFacePressed);
  EXPECT_EQ(look.offset, 1);
  EXPECT_TRUE(look.focusRectangle);
  // A checked push-like check box held down: the checked face, never a focus rectangle,
  // and the caption does not move as for a press.
  look = ButtonItemLookFor(kItemSelected | kItemFocus, 0x1000 | 0x1B, 0x21);
  EXPECT_EQ(look.faceFlags, kFaceChecked);
  // The selected bit is removed from the returned state, so later drawing steps do not see a press
  // on top of the checked face.
  EXPECT_EQ(look.itemState & kItemSelected, 0u);
  EXPECT_FALSE(look.focusRectangle);
  EXPECT_EQ(look.offset, 1);
  // User data that is not a check state does not check it.
  look = ButtonItemLookFor(0, 0x1000 | 0x1B, 0x1001);
  // 0x1001 has its lowest bit set, but it is above 254 and therefore not read as a check state.
  EXPECT_EQ(look.faceFlags, 0u);
  look = ButtonItemLookFor(kItemDisabled | kItemFocus, 0x8000 | 0x1B, 0);
  EXPECT_EQ(look.faceFlags, kFaceFlat | kFaceDisabled);
  // A disabled button shows no focus rectangle even when the item state includes focus.
  EXPECT_FALSE(look.focusRectangle);
}

TEST(SkinWindowProc, ButtonCaptionPlacement) {
  const SkinRect item = {0, 0, 75, 23};
  const uint32_t left = 0x1B | 0x100;
  // The box is the item less 2 pixels on each side: 2, 2, 73, 21, which is 71 wide and 19 high.
  // The numbers below are all measured from it.
  const SkinRect box = ButtonCaptionBox(item, left);
  SkinRect r = PlaceButtonCaption(box, left, 30, 13, false);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.top, 5);  // 2 + (19 - 13) / 2
  r = PlaceButtonCaption(box, left, 30, 13, true);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 6);
  // Centred, right and bottom alignment; multiline boxes keep 4 pixels at the sides.
  EXPECT_EQ(PlaceButtonCaption(box, 0x1B, 31, 13, false).left, 2 + (71 - 31) / 2);
  // Right alignment ends the caption at the box edge, 73, and bottom alignment in the next check
  // ends it at 21.
  EXPECT_EQ(PlaceButtonCaption(box, 0x1B | 0x200, 30, 13, false).left, 73 - 30);
  EXPECT_EQ(PlaceButtonCaption(box, 0x1B | 0x800, 30, 13, false).top, 21 - 13);
  EXPECT_EQ(ButtonCaptionBox(item, 0x1B | 0x2000).left, 4);
  // Measuring uses DT_CALCRECT with DT_SINGLELINE. A multiline caption is drawn with DT_WORDBREAK
  // instead.
  EXPECT_EQ(ButtonCaptionMeasureFlags(0x1B), 0x420u);
  EXPECT_EQ(ButtonCaptionDrawFlags(0x1B | 0x2000), 0x10u);
  int x = 0, y = 0;
  ButtonBitmapOrigin(item, 16, 16, 1, &x, &y);
  // A border of 1 leaves 73 by 21: 1 + 28 + 1 gives 30 across and 1 + 2 + 1 gives 4 down. The last
  // 1 is the offset of a pressed button.
  EXPECT_EQ(x, 1 + (73 - 16) / 2 + 1);
  EXPECT_EQ(y, 1 + (21 - 16) / 2 + 1);
  ButtonBitmapOrigin(item, 100, 30, 0, &x, &y);  // larger than the button
  // Centring would give a negative distance here, (73 - 100) / 2, so the origin is held at the
  // border.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

TEST(SkinWindowProc, UnselectedTabTextSitsTwoPixelsLower) {
  const SkinRect item = {10, 2, 70, 22};
  const TabTextPlacement selected = PlaceTabText(item, 30, 13, false, true);
  const TabTextPlacement unselected = PlaceTabText(item, 30, 13, false, false);
  // The item is 60 by 20, so x is 10 + (60 - 30) / 2 = 25 and y is 2 + (20 - 13) / 2 = 5.
  EXPECT_EQ(selected.x, 25);
  EXPECT_EQ(selected.y, 5);
  EXPECT_EQ(unselected.y, selected.y + 2);
  EXPECT_EQ(PlaceTabText(item, 30, 13, true, false).y, selected.y);  // button tabs
  const TabTextPlacement wide = PlaceTabText(item, 90, 30, false, true);
  // Text larger than the tab starts at the tab's left edge and is cut to its 60 by 20 size.
  EXPECT_EQ(wide.x, 10);
  EXPECT_EQ(wide.width, 60);
  EXPECT_EQ(wide.height, 20);
}

// The key is given as an upper-case code and matches a letter of either case. An ampersand at the
// very end has no letter after it and matches nothing, and a null caption is accepted as having no
// mnemonic.
TEST(SkinKeyboard, MnemonicsMatchAnAmpersandBeforeTheLetterInEitherCase) {
  struct Case {
    const char16_t* caption;
    int key;
    bool expected;
  } cases[] = {
      {u"&Save", 'S', true}, {u"&save", 'S', true},  {u"Save &as", 'A', true},
      {u"Save", 'S', false}, {u"&Save", 'A', false}, {u"Trailing &", 'S', false},
      {u"", 'S', false},     {nullptr, 'S', false},  {u"&1", '1', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptionHasMnemonic(c.caption, c.key), c.expected)
        << (c.caption ? std::u16string(c.caption).size() : 0) << " " << char(c.key);
}

/* The undo record: what each operation does to each state and to the data
 * held, the Undo item's text, the view the data belongs to, Undo and Redo
 * of a buffer (of the image or of the floating image) and of an owner's
 * data, and that Undo never reaches another document. */
#include "undo.h"

#include "appinstance.h"
#include "appmodule.h"
#include "bufstore.h"
#include "doc.h"
#include "docfixture.h"
#include "docstandins.h"
#include "wandtool.h"
#include "selmove.h"
#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"
#include "storefixture.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "texttool.h"
#include "palwin.h"

#include <memory>
#include <string>
#include <vector>

namespace {

/* What the owner procedure was sent. */
std::vector<WORD> gOwnerMessages;

// Stands in for the code that keeps an owner's undo data. It checks that it is handed the global
// record itself, not a copy, notes the message and answers 1. The tests read gOwnerMessages to see
// what was asked and how often.
short CALLBACK RecordingOwner(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  EXPECT_EQ(record, &UndoRec);
  gOwnerMessages.push_back(message);
  return 1;
}

// Assigning this overwrites the record without releasing anything: a buffer whose id stood in
// saved is not freed by it, and an owner is not told to discard.
const UNDORECORD kFresh = {0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};

// Runs each test on the one global undo record, with the program's instance, frame window and view
// globals replaced by test values and put back afterwards. The helpers fill the record directly,
// so a test can start from a chosen state without running the operation that would normally lead
// to it.
class UndoTest : public StoreTest {
protected:
  void SetUp() override {
    Configure(1024);
    savedInstance_ = AppInstance;
    savedFrame_ = AppFrameWindow;
    // The instance is replaced before TestDocs is made, and TearDown destroys TestDocs before it
    // puts the old instance back, so the test documents live wholly under the test instance.
    AppInstance = TestAppInstance();
    ASSERT_NE(AppInstance, 0);
    docs_ = std::make_unique<TestDocs>();
    UndoRec = kFresh;
    DocStandinReset();
    StandinMenuReset();
    ViewPadWindow = ColorPaletteWindow = 0;
    // With no frame there is no menu for a drop to relabel. Tests that check the item's text set
    // their own frame window.
    AppFrameWindow = 0;
    gOwnerMessages.clear();
  }

  // The record and the view globals are cleared first, so none of them still names a document or
  // window when docs_ goes.
  void TearDown() override {
    UndoRec = kFresh;
    ViewPadWindow = ColorPaletteWindow = ColorPaletteView = 0;
    ViewWnd.active = 0;
    AppFrameWindow = savedFrame_;
    docs_.reset();
    AppInstance = savedInstance_;
    StoreTest::TearDown();
  }

  /* An RGB document whose image holds the pattern of seed. */
  short PatternDoc(int seed) {
    short doc = docs_->Make(DOC_RGB, 24, 10);
    WritePatternRows(Image(doc), seed);
    return doc;
  }

  /* A pattern document shown in the active view, its image not modified. */
  short ActiveDoc(int seed) {
    short doc = PatternDoc(seed);
    ViewWnd.active = docs_->Window(doc);
    // Item 1 of BufTag writes the tag and item 2 reads it, as Tag does. Starting from 0 lets a
    // test see that Undo marked the image with 1.
    WORD clean = 0;
    BufTag(Image(doc), 1, &clean);
    return doc;
  }

  /* A buffer the size and format of the document's image, with a pattern. */
  short PatternBuffer(short doc, int seed) {
    // The size comes from the image but the depth is fixed at 24 bits, so the buffer matches only
    // RGB documents such as PatternDoc makes.
    short id = BufCreate(24, BufGetInfo(Image(doc), 1), BufGetInfo(Image(doc), 2), 1, 4, 0);
    EXPECT_GT(id, 0);
    WritePatternRows(id, seed);
    return id;
  }

  // The id is copied out while the record is locked, and remains usable after the unlock. A
  // document that cannot be locked gives -1.
  static short Image(short doc) {
    LPDOCRECORD d = DocLock(doc);
    short id = d ? d->image : -1;
    DocUnlock(doc);
    return id;
  }
  static short Floating(short doc) {
    LPDOCRECORD d = DocLock(doc);
    short id = d ? d->floating : -1;
    DocUnlock(doc);
    return id;
  }
  static WORD Tag(short id) {
    // The start value is neither 0 nor 1, so a read that fails cannot pass for an unmodified or a
    // modified buffer.
    WORD tag = 0xFFFF;
    BufTag(id, 2, &tag);
    return tag;
  }

  /* A kind-1 step of the document holding saved. */
  static void HoldBuffer(short doc, short saved) {
    // The record takes over saved: dropping the step frees that buffer, and a swap makes it the
    // document's image. ownerProc is left as it was.
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = 8273;
    UndoRec.kind = UNDO_KIND_BUFFER;
    UndoRec.saved = saved;
  }
  /* A kind-2 step of the document kept by RecordingOwner. */
  static void HoldOwner(short doc, short saved = 1) {
    // A nonzero saved means the owner has data to discard. With 0 the record can still be dropped,
    // but the owner is sent nothing.
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = 8273;
    UndoRec.kind = UNDO_KIND_OWNER;
    UndoRec.saved = saved;
    UndoRec.ownerProc = RecordingOwner;
  }

  /* A top-level window with a menu whose Edit popup holds Undo and Fill. */
  HWND WindowWithMenu(LPCSTR fillText) {
    HMENU bar = CreateMenu(), edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, UNDO_ITEM, "&Undo");
    // The command id is the same 8273 that the Hold helpers use as label, so the name of the undo
    // step is found through this item's text.
    AppendMenu(edit, MF_STRING, 8273, fillText);
    AppendMenu(bar, MF_POPUP, (UINT)edit, "&Edit");
    HWND w = docs_->Window();
    SetMenu(w, bar);
    return w;
  }

  /* An image view of the document, shown, with a canvas child of 80 x 60. */
  HWND ViewWithCanvas(short doc, HWND *canvas) {
    HWND view = docs_->Window(doc);
    *canvas = CreateWindow("TestDocView", "canvas", WS_CHILD | WS_VISIBLE, 0, 0, 80, 60, view, 0, 0, nullptr);
    EXPECT_NE(*canvas, 0);
    LPVIEWRECORD v = ViewLock(view);
    if (v)
      v->canvas = *canvas;
    ViewUnlock(view);
    ShowWindow(view, SW_SHOW);
    // Paints what showing the window left pending, so that a later call of Pending reports only
    // what Undo invalidated.
    UpdateWindow(view);
    return view;
  }
  static RECT Pending(HWND canvas) {
    RECT r;
    // This reads the update region without validating it, so asking does not change the result.
    // With nothing pending the rectangle is empty.
    GetUpdateRect(canvas, &r, FALSE);
    return r;
  }

  static std::string ItemText(HMENU menu) {
    char text[128] = "";
    GetMenuString(menu, UNDO_ITEM, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  static bool Grayed(HMENU menu) { return (GetMenuState(menu, UNDO_ITEM, MF_BYCOMMAND) & MF_GRAYED) != 0; }

  std::unique_ptr<TestDocs> docs_;
  HINSTANCE savedInstance_ = 0;
  HWND savedFrame_ = 0;
};

// Take the row UNDO_REDO, OWNER, UNDO_OP_BEGIN: HoldOwner stores saved 1, the state is set to
// redo, and the call answers 1. The state is then UNDO_EMPTY, the owner has received a single
// UNDO_MSG_DISCARD, and kind, docId and saved are 0. Operations 0 and 4 lie outside the valid
// range and must leave both state and data alone.
TEST_F(UndoTest, EachOperationMovesEachStateAndDropsTheDataHeld) {
  enum Held { NOTHING, BUFFER, OWNER, OWNER_EMPTY };
  struct Case {
    short state;
    Held held;
    short operation;
    short result;
    short state2;
    bool dropped; /* the buffer freed, the owner told to discard */
  } cases[] = {
      {UNDO_DISABLED, NOTHING, UNDO_OP_BEGIN, 1, UNDO_DISABLED, false},
      {UNDO_EMPTY, NOTHING, UNDO_OP_BEGIN, 1, UNDO_EMPTY, false},
      {UNDO_AVAILABLE, BUFFER, UNDO_OP_BEGIN, 1, UNDO_EMPTY, true},
      {UNDO_REDO, OWNER, UNDO_OP_BEGIN, 1, UNDO_EMPTY, true},
      {UNDO_AVAILABLE, OWNER_EMPTY, UNDO_OP_BEGIN, 1, UNDO_EMPTY, false},
      {UNDO_DISABLED, NOTHING, UNDO_OP_DISABLE, 1, UNDO_DISABLED, false},
      {UNDO_EMPTY, NOTHING, UNDO_OP_DISABLE, 1, UNDO_DISABLED, false},
      {UNDO_AVAILABLE, OWNER, UNDO_OP_DISABLE, 1, UNDO_DISABLED, true},
      {UNDO_REDO, BUFFER, UNDO_OP_DISABLE, 1, UNDO_DISABLED, true},
      {UNDO_DISABLED, NOTHING, UNDO_OP_ENABLE, 1, UNDO_EMPTY, false},
      {UNDO_EMPTY, NOTHING, UNDO_OP_ENABLE, 1, UNDO_EMPTY, false},
      {UNDO_AVAILABLE, BUFFER, UNDO_OP_ENABLE, 1, UNDO_AVAILABLE, false},
      {UNDO_REDO, OWNER, UNDO_OP_ENABLE, 1, UNDO_REDO, false},
      {UNDO_AVAILABLE, BUFFER, 0, DOC_ERR_INVALID, UNDO_AVAILABLE, false},
      {UNDO_REDO, OWNER, 4, DOC_ERR_INVALID, UNDO_REDO, false},
  };
  short doc = PatternDoc(1);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " held " << c.held << " operation " << c.operation);
    UndoRec = kFresh;
    gOwnerMessages.clear();
    short saved = 0;
    if (c.held == BUFFER)
      HoldBuffer(doc, saved = PatternBuffer(doc, 2));
    else if (c.held != NOTHING)
      HoldOwner(doc, c.held == OWNER ? 1 : 0);
    // Set after the Hold helpers, since both of them store UNDO_AVAILABLE.
    UndoRec.state = c.state;
    EXPECT_EQ(DocUndoSetState(c.operation), c.result);
    EXPECT_EQ(UndoRec.state, c.state2);
    // Wider than c.dropped: in the OWNER_EMPTY row the record is cleared although there is no data
    // to free or discard. The comparison relies on UNDO_AVAILABLE and UNDO_REDO being the highest
    // states.
    const bool dropping = c.result == 1 && c.state2 != c.state && c.state >= UNDO_AVAILABLE;
    if (c.held == BUFFER) {
      // A negative answer means that the id no longer names a buffer.
      EXPECT_EQ(BufGetInfo(saved, 0) < 0, c.dropped);
    }
    const std::vector<WORD> discard = {UNDO_MSG_DISCARD};
    EXPECT_EQ(gOwnerMessages, c.dropped && c.held == OWNER ? discard : std::vector<WORD>{});
    if (dropping) {
      EXPECT_EQ(UndoRec.kind, UNDO_KIND_NONE);
      EXPECT_EQ(UndoRec.docId, 0);
      EXPECT_EQ(UndoRec.saved, 0);
    } else if (c.held != NOTHING) {
      EXPECT_EQ(UndoRec.docId, doc);
    }
    // A buffer the operation kept must be freed here, because the next case overwrites the record
    // that holds its id.
    if (c.held == BUFFER && !c.dropped)
      BufFree(saved);
  }
}

// A drop is given no menu, so it has to find the Undo item through AppFrameWindow. It also clears
// the wand's last run, except while the wand is rerunning, when that run must survive.
TEST_F(UndoTest, ADropRelabelsTheFramesItemAndReleasesTheWand) {
  HWND frame = WindowWithMenu("&Fill...\t^F");
  AppFrameWindow = frame;
  short doc = PatternDoc(1);
  struct Case {
    BOOL rerunning;
    BOOL pendingMove;
    BOOL released;
  } cases[] = {{FALSE, FALSE, TRUE}, {TRUE, TRUE, FALSE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rerunning);
    DocStandinReset();
    HoldOwner(doc);
    // Gives the item the text of an available step first, so that the change to "Can't Und&o" can
    // only come from the drop.
    DocUndoUpdateMenu(doc, GetMenu(frame), UNDO_ITEM);
    ASSERT_EQ(ItemText(GetMenu(frame)), "Und&o Fill\t^Z");
    WandHasResult = TRUE;
    WandRerunning = c.rerunning;
    WandLastRun.doc = doc;
    // Set only in the second row, which shows that a pending move is ended even when the wand's
    // result is kept.
    SelMovePending = c.pendingMove;
    EXPECT_EQ(DocUndoSetState(UNDO_OP_BEGIN), 1);
    EXPECT_EQ(ItemText(GetMenu(frame)), "Can't Und&o");
    EXPECT_TRUE(Grayed(GetMenu(frame)));
    EXPECT_EQ(WandLastRun.doc == -1, c.released);
    EXPECT_EQ(WandHasResult, !c.released);
    WandRerunning = WandHasResult = FALSE;
    EXPECT_FALSE(SelMovePending);
  }
}

// The step's name is the menu text of its command without the ampersand, the dots and the
// shortcut: "&Fill...\t^F" gives "Fill", and the item becomes "Und&o Fill\t^Z". When the palette
// shows the document, the name comes from the palette window's own menu, where the same command
// reads "Palette Fill".
TEST_F(UndoTest, TheItemNamesTheStepAndGraysForAnotherDocument) {
  HWND frame = WindowWithMenu("&Fill...\t^F");
  HWND palette = WindowWithMenu("Pa&lette Fill\tF");
  AppFrameWindow = frame;
  short doc = PatternDoc(1), other = PatternDoc(2);
  HWND pad = docs_->Window(doc);
  enum Shown { NONE, PAD, PALETTE };
  struct Case {
    const char *what;
    short state;
    // Either a command id looked up in a menu or, with UNDO_LABEL_STRING set, the number of a
    // string. The long string is cut after 63 characters, before the shortcut is appended.
    WORD label;
    bool forOther; /* the menu is shown for the other document */
    Shown shown;   /* an auxiliary view shows the undo document */
    const char *text;
    bool grayed;
  } cases[] = {
      {"disabled", UNDO_DISABLED, 8273, false, NONE, "Und&o Disabled", true},
      {"empty", UNDO_EMPTY, 8273, false, NONE, "Can't Und&o", true},
      {"undo", UNDO_AVAILABLE, 8273, false, NONE, "Und&o Fill\t^Z", false},
      {"redo", UNDO_REDO, 8273, false, NONE, "Red&o Fill\t^Z", false},
      {"string", UNDO_AVAILABLE, UNDO_LABEL_STRING | 1, false, NONE, "Und&o Lumivex\t^Z", false},
      {"long string", UNDO_REDO, UNDO_LABEL_STRING | 3935, false, NONE,
       "Red&o The Undo buffer is full. You may undo now or continue. If you c\t^Z", false},
      {"another document", UNDO_AVAILABLE, 8273, true, NONE, "before", true},
      {"the pad shows it", UNDO_AVAILABLE, 8273, true, PAD, "Und&o Fill\t^Z", false},
      {"the palette shows it", UNDO_REDO, 8273, true, PALETTE, "Red&o Palette Fill\t^Z", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HMENU menu = CreatePopupMenu();
    // This text must survive in the "another document" row: there the item is only grayed, not
    // renamed.
    AppendMenu(menu, MF_STRING, UNDO_ITEM, "before");
    ViewPadWindow = c.shown == PAD ? pad : 0;
    ColorPaletteView = c.shown == PALETTE ? pad : 0;
    ColorPaletteWindow = c.shown == PALETTE ? palette : 0;
    HoldOwner(doc);
    UndoRec.state = c.state;
    UndoRec.label = c.label;
    EXPECT_EQ(DocUndoUpdateMenu(c.forOther ? other : doc, menu, UNDO_ITEM), 1);
    EXPECT_EQ(ItemText(menu), c.text);
    EXPECT_EQ(Grayed(menu), c.grayed);
    DestroyMenu(menu);
  }
}

// The active view shows the other document, so a target that differs from it can only have been
// picked because the pad or the palette shows the step's document. When both do, the palette wins.
TEST_F(UndoTest, TheTargetIsThePaletteOrThePadShowingTheDocumentElseTheActiveView) {
  short doc = PatternDoc(1), other = PatternDoc(2);
  HWND active = docs_->Window(other), pad = docs_->Window(doc), palette = docs_->Window(doc);
  HWND padOther = docs_->Window(other);
  struct Case {
    const char *what;
    HWND pad, palette, target;
  } cases[] = {
      {"neither", 0, 0, active},
      {"the pad", pad, 0, pad},
      {"the palette", 0, palette, palette},
      {"both: the palette", pad, palette, palette},
      {"a pad of another document", padOther, 0, active},
  };
  HoldOwner(doc);
  ViewWnd.active = active;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ViewPadWindow = c.pad;
    ColorPaletteView = c.palette;
    EXPECT_EQ(DocUndoTargetView(), c.target);
  }
}

// The exchange swaps buffer ids and copies no pixels: after Undo the document owns saved and the
// record holds before, and Redo is the same call swapping them back. The pattern checks confirm
// that each buffer kept its contents.
TEST_F(UndoTest, UndoAndRedoExchangeTheImageWithTheSavedBuffer) {
  HWND frame = WindowWithMenu("&Fill...\t^F");
  AppFrameWindow = frame;
  HMENU menu = GetMenu(frame);
  short doc = ActiveDoc(1);
  const short before = Image(doc), saved = PatternBuffer(doc, 2);
  HoldBuffer(doc, saved);
  WORD clean = 0;
  // The saved buffer starts unmodified, so the tag of 1 found after the swap must have been set by
  // the swap.
  BufTag(saved, 1, &clean);
  TextUpdatable = TRUE;
  // The swap only flips WandLastRun.undone and keeps the result, so that Redo can bring it back
  // into force.
  WandHasResult = TRUE;
  DocUndoSwap();
  EXPECT_FALSE(TextUpdatable);
  EXPECT_TRUE(WandLastRun.undone); /* the wand's result is undone */
  EXPECT_TRUE(WandHasResult);
  EXPECT_EQ(UndoRec.state, UNDO_REDO);
  EXPECT_EQ(Image(doc), saved);
  EXPECT_EQ(UndoRec.saved, before);
  EXPECT_EQ(BadPatternRows(Image(doc), 2), 0);
  EXPECT_EQ(Tag(Image(doc)), 1);
  DocUndoUpdateMenu(doc, menu, UNDO_ITEM);
  EXPECT_EQ(ItemText(menu), "Red&o Fill\t^Z");
  DocUndoSwap();
  EXPECT_FALSE(WandLastRun.undone); /* and redone */
  WandHasResult = FALSE;
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(Image(doc), before);
  EXPECT_EQ(UndoRec.saved, saved);
  EXPECT_EQ(BadPatternRows(Image(doc), 1), 0);
  DocUndoUpdateMenu(doc, menu, UNDO_ITEM);
  EXPECT_EQ(ItemText(menu), "Und&o Fill\t^Z");
}

// The same kind of step acts on the floating image when the document has one. The image keeps its
// id and pixels but is still marked modified, since the document has changed.
TEST_F(UndoTest, WithAFloatingImageUndoExchangesTheFloatingImage) {
  short doc = ActiveDoc(1);
  const short image = Image(doc), floating = PatternBuffer(doc, 3), saved = PatternBuffer(doc, 4);
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.floating = floating;
    d.selX = 2, d.selY = 1, d.selWidth = 24, d.selHeight = 10;
  });
  HoldBuffer(doc, saved);
  DocUndoSwap();
  EXPECT_EQ(UndoRec.state, UNDO_REDO);
  EXPECT_EQ(Image(doc), image);
  EXPECT_EQ(BadPatternRows(image, 1), 0);
  EXPECT_EQ(Floating(doc), saved);
  EXPECT_EQ(UndoRec.saved, floating);
  EXPECT_EQ(Tag(image), 1);
  DocUndoSwap();
  EXPECT_EQ(Floating(doc), floating);
  EXPECT_EQ(UndoRec.saved, saved);
  EXPECT_EQ(BadPatternRows(floating, 3), 0);
}

TEST_F(UndoTest, UndoRepaintsEveryViewOfTheDocument) {
  short doc = PatternDoc(1), other = PatternDoc(2);
  HWND canvas, second, otherCanvas;
  ViewWnd.active = ViewWithCanvas(doc, &canvas);
  ViewWithCanvas(doc, &second);
  ViewWithCanvas(other, &otherCanvas);
  HoldBuffer(doc, PatternBuffer(doc, 3));
  DocUndoSwap();
  const RECT whole = {0, 0, 80, 60};
  for (HWND c : {canvas, second}) {
    RECT r = Pending(c);
    EXPECT_TRUE(EqualRect(&r, &whole)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    // Clears the first repaint, so that the second half of the test measures only its own swap.
    ValidateRect(c, nullptr);
  }
  RECT untouched = Pending(otherCanvas);
  EXPECT_TRUE(IsRectEmpty(&untouched));

  /* With a floating image only the selection rectangle is repainted. */
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.floating = PatternBuffer(doc, 4);
    d.selX = 10, d.selY = 20, d.selWidth = 5, d.selHeight = 4;
  });
  DocUndoSwap();
  for (HWND c : {canvas, second}) {
    RECT r = Pending(c);
    EXPECT_FALSE(IsRectEmpty(&r));
    // The selection spans x 10 to 15 and y 20 to 24. The repainted area must cover it and may be
    // somewhat larger, but has to stay narrower and lower than the 80 x 60 canvas.
    EXPECT_LE(r.left, 10);
    EXPECT_LE(r.top, 20);
    EXPECT_GE(r.right, 15);
    EXPECT_GE(r.bottom, 24);
    EXPECT_LT(r.right - r.left, 80);
    EXPECT_LT(r.bottom - r.top, 60);
  }
}

TEST_F(UndoTest, ClosingTheDocumentDropsItsUndoData) {
  short doc = PatternDoc(1);
  const short saved = PatternBuffer(doc, 2);
  HoldBuffer(doc, saved);
  EXPECT_EQ(DocClose(doc), 1);
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY);
  EXPECT_EQ(UndoRec.docId, 0);
  EXPECT_LT(BufGetInfo(saved, 0), 0);

  /* The next document gets the id; Undo leaves it as it is. */
  short next = PatternDoc(3);
  // The rest of the test depends on the id being reused: a record that still named the closed
  // document would now match this new one.
  ASSERT_EQ(next, doc);
  ViewWnd.active = docs_->Window(next);
  const short image = Image(next);
  DocUndoSwap();
  EXPECT_EQ(Image(next), image);
  EXPECT_EQ(BadPatternRows(image, 3), 0);
}

TEST_F(UndoTest, AStepWithoutABufferOnlyTogglesTheState) {
  short doc = ActiveDoc(1);
  const short image = Image(doc);
  // With saved 0 there is nothing to exchange, so the image keeps its id and is not marked
  // modified, yet the state still moves to redo.
  HoldBuffer(doc, 0);
  DocUndoSwap();
  EXPECT_EQ(UndoRec.state, UNDO_REDO);
  EXPECT_EQ(Image(doc), image);
  EXPECT_EQ(Tag(image), 0);
}

// Undo and Redo send the owner the same message. The swap leaves the 7 in saved untouched and does
// not replace the image, but it marks the image modified because the owner may have changed it.
TEST_F(UndoTest, AnOwnersStepIsSwappedByItsOwner) {
  short doc = ActiveDoc(1);
  const short image = Image(doc);
  HoldOwner(doc, 7);
  DocUndoSwap();
  DocUndoSwap();
  EXPECT_EQ(gOwnerMessages, (std::vector<WORD>{UNDO_MSG_SWAP, UNDO_MSG_SWAP}));
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(UndoRec.kind, UNDO_KIND_OWNER);
  EXPECT_EQ(UndoRec.saved, 7);
  EXPECT_EQ(Image(doc), image);
  EXPECT_EQ(Tag(image), 1);
}

TEST_F(UndoTest, UndoInAnotherDocumentsWindowChangesNothing) {
  short doc = PatternDoc(1), other = PatternDoc(2);
  ViewWnd.active = docs_->Window(other);
  const short image = Image(doc), otherImage = Image(other), saved = PatternBuffer(doc, 3);
  struct Case {
    const char *what;
    void (*hold)(short doc, short saved);
  } cases[] = {
      {"a buffer", HoldBuffer},
      {"an owner's data", [](short d, short) { HoldOwner(d); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gOwnerMessages.clear();
    c.hold(doc, saved);
    DocUndoSwap();
    EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
    EXPECT_TRUE(gOwnerMessages.empty());
    EXPECT_EQ(Image(doc), image);
    EXPECT_EQ(Image(other), otherImage);
    EXPECT_EQ(BadPatternRows(otherImage, 2), 0);
  }
  ViewWnd.active = 0; /* no view at all */
  // The second case left an owner's step in the record, so the buffer step is set up again before
  // trying Undo without a view.
  HoldBuffer(doc, saved);
  DocUndoSwap();
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(UndoRec.saved, saved);
}

TEST_F(UndoTest, UndoInTheEmptyOrDisabledStateDoesNothing) {
  short doc = ActiveDoc(1);
  const short states[] = {UNDO_DISABLED, UNDO_EMPTY};
  for (short state : states) {
    SCOPED_TRACE(state);
    gOwnerMessages.clear();
    // Everything but the state describes a valid step for the active document, so only the state
    // can be what stops the swap.
    HoldOwner(doc);
    UndoRec.state = state;
    DocUndoSwap();
    EXPECT_EQ(UndoRec.state, state);
    EXPECT_TRUE(gOwnerMessages.empty());
  }
}

} // namespace

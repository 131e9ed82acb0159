/* Message boxes and error codes: every error code's text, the special
 * codes, buttons by id, arguments by declared kind and within bounds,
 * file names shortened and appended, one box at a time, the busy state,
 * and the two ways a box is put up. */
#include "shellfixture.h"

#include "../../res/resource.h"
#include "bufstore.h"
#include "docfixture.h"
#include "msgboxint.h"

#include "lvtest/desktop.h"
#include "viewwnd.h"

#include <cstring>

namespace {

// Puts the process-wide message box state into a known condition around a test: start-up over, no
// frame window, no modal dialog, no busy companion, no end of session. The box code picks owner,
// modality and repaint handling from exactly this state, so a value left by one test would change
// what the next one records. Boxes normally go to RecordBox through MsgShowOverride; Shown() then
// holds what would have been on screen, and BoxAnswer() supplies the button.
class MsgBoxTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Start-up mode counts as on outside these tests: TearDown turns it back on. With it on, a box
    // is owned by the active window instead of the frame and is system modal.
    MsgSetStartupMode(FALSE);
    AppSetFrameWindow(0);
    DlgSetModalDepth(0);
    AppSetCompanionBusy(FALSE);
    MsgSetEndSession(FALSE);
    MsgLastInternalError = 0;
  }
  void TearDown() override {
    MsgClearFileContext();
    MsgSetStartupMode(TRUE);
    // Several tests put their own function or nullptr here. Without this line a later test would
    // open real boxes or run a function that belongs to another test.
    MsgShowOverride = RecordBox;
    // The top window is asked for afresh after each DestroyWindow, because destroying a window
    // also destroys the windows it owns, and a saved "next" handle could then be dead.
    for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
      DestroyWindow(h);
    AppSetFrameWindow(0);
    ShellTest::TearDown();
  }
  static HWND MakeWindow(LPCSTR title) {
    // A window class outlives the test that registered it, so registration happens once per
    // process; a second RegisterClass with the same name would fail.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "MsgTestWnd";
      RegisterClass(&wc);
      registered = true;
    }
    return CreateWindow("MsgTestWnd", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, 0,
                        nullptr);
  }
};

// Pins the exact wording, because users quote the bracketed codes. -4 is the one question in the
// table and gets Yes and No; the others get a single OK button.
TEST_F(MsgBoxTest, EveryErrorCodeShowsItsTextWithItsBracketedCode) {
  const struct {
    short code;
    const char *text;
  } cases[] = {
      {-2, "Insufficient disk space to perform this operation. Free some disk space and try again. [D004]"},
      {-3, "Error reading file. [D005]"},
      {-4, "Insufficient space on this drive. You may have problem saving this file. Do you want to continue? [D006]"},
      {-5, "File not found. [F004]"},
      {-6, "File exists. [F003]"},
      {-7, "File creation error. The file or directory may be write-protected or missing, or file is open on the network. [F002]"},
      {-8, "Cannot open file. [F007]"},
      {-9, "Unknown file type. [F009]"},
      {-12, "The size of the halftone screen pattern is too large. Please use a larger screen frequency and try again. [F014]"},
      {-13, "This version does not support compressed, 16-bit or multiple plane bitmap."},
      {-15, "No printer is selected, or the printer driver is not found. [N010]"},
      {-16, "Cannot start print job. [S014]"},
      {-17, "Error during printing. [P014]"},
      {-29, "The target image size is too large for Lumivex to perform this operation. Change the target image dimensions and try again. [I005]"},
      {-30, "The resulting text is too wide to perform this operation. [I0014]"},
      {-31, "The resulting text is too tall to perform this operation. [I0015]"},
      {-32, "The text file is too large to load. Split the text file into smaller segments and load each individually. [T003]"},
      {-33, "You cannot distort a single line of pixels. Make a new selection and try again. [S112]"},
      {-34, "You cannot load a text file with more than 50 lines. Split the text file into smaller segments and load each file individually. [T223]"},
      {-35, "The image is too wide to perform this operation. [I007]"},
      {-36, "The image is too tall to perform this operation. [I004]"},
      {-40, "Lumivex does not support this file format. [F005]"},
      {-50, "No initialization. [N006]"},
      {-51, "Invalid handle. [I010]"},
      {-52, "Invalid parameter. [I011]"},
      {-54, "Error in initialization. [I008]"},
      {-56, "This file format is not supported. [F006]"},
      {-57, "Illegal file."},
      {-58, "Cannot create palette. [C024]"},
      {-59, "Cannot create new image. Please enable Lumivex's virtual memory or check for sufficient disk space. [C023]"},
      {-60, "Applying this soft edge eliminates the existing selection.  Use a smaller soft edge setting and try again. [C002]"},
      {-61, "There is no selection or mask region is outside of the image boundary. [N012]"},
      {-62, "The resulting image is too small to be generated. [I006]"},
      {-63, "The specified gradient fill line is too long. Please try again with a shorter line. [G001]"},
      {-64, "Insufficient system resources. Please close other applications or close some image windows. [L002]"},
      {-65, "The Undo buffer is full. You may undo now or continue. If you continue, the buffer will be cleared and you will not be able to undo what you have painted to this point. [N007]"},
      {-68, "This version supports Windows bitmap only."},
      {-71, "The DLL file is not loaded properly. [D008]"},
      {-72, "Cannot find the function in the DLL file. [D007]"},
      {-73, "Too many Lumivex plug-in DLL menu items. [D009]"},
      {-75, "No scanner driver found. [S005]"},
      {-77, "Too many files opened or insufficient system resources. Please terminate other applications or close some image windows."},
      {-81, "Magic wand stack overflow. Cannot complete this operation."},
      {-82, "Insufficient memory for image buffers. [M007]"},
      {-83, "Plug-in import module error. [I060]"},
      {-84, "No scanner driver found. [I061]"},
      {-85, "Scanner error. [I062]"},
      {-86, "Plug-in module error. [F090]"},
      {-87, "Unable to work on this image mode. [F091]"},
      {-88, "Plug-in export module error. [E070]"},
      {-89, "Unable to work on this image mode. [E071]"},
      {-90, "Invalid or duplicate effect name."},
      {-91, "This map file cannot be loaded because it contains information that is not appropriate for the specified printer or current image type. [I012]"},
      {-92, "This function cannot be completed.  The device-dependent Clipboard image is not compatible with the display. [N040]"},
      {-93, "The compressed disk may not have sufficient space for this operation. Please try again after you free more disk space. [D010]"},
      {-94, "The compressed disk may not have sufficient space to work. You must free more disk space or close some image windows in order to continue. [D011]"},
      {-95, "You cannot enter text with more than 50 lines. Split the text into smaller segments and enter each segment individually. [T224]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    // Emptied per code, so that the size check below proves one box for this code and not a sum
    // over the loop.
    Shown().clear();
    // IDOK is expected for -4 as well, although its box has no OK button: no real box is up, so
    // the recorded answer need not match a button.
    EXPECT_EQ(ErrShowCode(0, c.code, 0, 0), IDOK);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, c.text);
    EXPECT_EQ(Shown()[0].caption, "Lumivex");
    UINT want = c.code == -4 ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONEXCLAMATION;
    // The low byte holds the button set and the icon. The mask drops MB_SYSTEMMODAL, which is set
    // here because the fixture leaves no frame window.
    EXPECT_EQ(Shown()[0].style & 0xFF, want);
  }
}

TEST_F(MsgBoxTest, SpecialCodes) {
  // The answer is Cancel on purpose: -1 must still return IDOK, which shows that ErrShowCode does
  // not pass the pressed button on for that code.
  BoxAnswer() = IDCANCEL;
  EXPECT_EQ(ErrShowCode(0, -10, 0, 0), 0);
  EXPECT_TRUE(Shown().empty()) << "a cancel shows nothing";

  EXPECT_EQ(ErrShowCode(0, -1, 0, 0), IDOK) << "whatever was pressed";
  EXPECT_EQ(LastBoxText(), "Insufficient memory. [M003]");
  EXPECT_TRUE(MsgOutOfMemoryFlag);
  EXPECT_TRUE(MsgResourceFlag);

  BoxAnswer() = IDOK;
  // The text of -53 is filled from this global and not from the call's arguments, which are both 0
  // here.
  MsgLastInternalError = 101;
  ErrShowCode(0, -53, 0, 0);
  EXPECT_EQ(LastBoxText(), "Internal error. (Error code=101) [I009]");
  EXPECT_FALSE(MsgOutOfMemoryFlag) << "cleared by the next box";

  // The file name travels as a pointer inside an LPARAM, so it has to stay valid until the box has
  // been answered.
  ErrShowCode(0, -74, (LPARAM) "C:\\LUMIVEX\\LUMIVEX.HLP", 0);
  EXPECT_EQ(LastBoxText(), "The Help file for this command is not available. C:\\LUMIVEX\\LUMIVEX.HLP not found. [N005]");

  BOOL enable, limit;
  DWORD maxK;
  // The limit is read from the current settings, so the expected text holds for whatever limit is
  // set. It is kept in K and shown in MB by whole division: 65536 K gives 64 MB.
  VmGetSettings(&enable, &limit, &maxK);
  ErrShowCode(0, -78, 0, 0);
  EXPECT_EQ(LastBoxText(), "Image size is over the virtual memory limit (" + std::to_string(maxK / 1024) +
                               " MB) set at File/Preference/General.");
  EXPECT_TRUE(MsgResourceFlag);

  EXPECT_EQ(MsgFatalStartup(IDS_NORESOURCES), 0);
  EXPECT_EQ(LastBoxText(), "Insufficient system resources. Please close other applications or close some "
                           "image windows. [L002]");
  // The whole style is compared here, without the mask used elsewhere, because system modality is
  // part of what a start-up failure must have.
  EXPECT_EQ(Shown().back().style, (UINT)(MB_SYSTEMMODAL | MB_ICONEXCLAMATION));
  EXPECT_TRUE(MsgResourceFlag);

  /* A code without a text shows nothing and says so in the traces. */
  Shown().clear();
  // Neither an unlisted negative code nor a positive one may open an empty box. IDCANCEL makes the
  // caller treat it as not agreed to.
  EXPECT_EQ(ErrShowCode(0, -11, 0, 0), IDCANCEL);
  EXPECT_EQ(ErrShowCode(0, 5, 0, 0), IDCANCEL);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Standins.lastTrace, 4005);
}

// Buttons, icon and resource flag depend on the text's id alone, and the answer comes back
// unchanged. The order of the rows matters: 3997 follows three ids that set MsgResourceFlag, so
// its FALSE proves that a box clears the flag and does not merely leave it unset.
TEST_F(MsgBoxTest, ButtonsIconsAndFlagsFollowTheId) {
  const struct {
    UINT id;
    short answer;
    UINT style;
    BOOL resource;
  } cases[] = {
      {493, IDYES, MB_YESNO | MB_ICONQUESTION, FALSE},
      {557, IDNO, MB_YESNO | MB_ICONQUESTION, FALSE},
      {643, IDCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION, FALSE},
      {6045, IDNO, MB_YESNOCANCEL | MB_ICONQUESTION, FALSE},
      {403, IDOK, MB_OK | MB_ICONEXCLAMATION, TRUE},
      {3936, IDOK, MB_OK | MB_ICONEXCLAMATION, TRUE},
      {3998, IDOK, MB_OK | MB_ICONEXCLAMATION, TRUE},
      {3997, IDOK, MB_OK | MB_ICONEXCLAMATION, FALSE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    BoxAnswer() = c.answer;
    EXPECT_EQ(MsgBoxById(0, c.id, 0, 0), c.answer);
    EXPECT_EQ(Shown().back().style & 0xFF, c.style);
    EXPECT_EQ(MsgResourceFlag, c.resource);
  }
  // MsgAskYes narrows the answer to a yes or no for callers: IDYES gives TRUE, IDNO gives FALSE.
  BoxAnswer() = IDYES;
  EXPECT_TRUE(MsgAskYes(0, 493, 0, 0));
  BoxAnswer() = IDNO;
  EXPECT_FALSE(MsgAskYes(0, 493, 0, 0));
}

/* While one box is up every other request answers Cancel unseen: a
 * question asked then counts as not agreed to. */
short NestedBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  // Recorded before the nested requests are made, so the single entry the test later finds in
  // Shown() is the outer box.
  RecordBox(owner, text, caption, style);
  // The depth is already raised when the show function runs; this is what lets the requests below
  // be recognised as nested.
  EXPECT_EQ(MsgBoxDepth, 1);
  // Set by hand, so that the check after the refused request shows that even a refusal clears the
  // flag.
  MsgResourceFlag = TRUE;
  EXPECT_EQ(MsgBoxById(0, 129, (LPARAM) "C:\\A.TIF", 0), IDCANCEL);
  EXPECT_FALSE(MsgResourceFlag);
  EXPECT_FALSE(MsgAskYes(0, 493, 0, 0));
  // -1 otherwise returns IDOK whatever is pressed, so IDCANCEL here can come only from the
  // refusal.
  EXPECT_EQ(ErrShowCode(0, -1, 0, 0), IDCANCEL);
  // Differs from the IDCANCEL of the refused requests, so the test can tell that the outer call
  // returns its own answer and not one of theirs.
  return IDYES;
}

TEST_F(MsgBoxTest, NestedBoxesAreRefused) {
  MsgShowOverride = NestedBox;
  EXPECT_EQ(MsgBoxById(0, 493, 0, 0), IDYES);
  EXPECT_EQ(Shown().size(), 1u) << "only the first box";
  // The depth must fall back to 0 once the outer box is gone, or every later box would be refused
  // as nested.
  EXPECT_EQ(MsgBoxDepth, 0);
}

TEST_F(MsgBoxTest, ToolsRefusedByTypeAndTheMarqueeStopsWhileABoxIsUp) {
  const struct {
    short docType;
    const char *starts;
  } cases[] = {{4, "This tool cannot be used on black and white images."},
               {3, "This tool cannot be used on indexed color images."}};
  TestDocs docs;
  for (const auto &c : cases) {
    MsgToolNotForType(docs.Make(c.docType));
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the text is left open.
    EXPECT_EQ(LastBoxText().rfind(c.starts, 0), 0u) << c.docType;
  }
  short doc = docs.Make(DOC_RGB);
  HWND view = docs.Window(doc);
  HWND paint = CreateWindow("TestDocView", "", WS_CHILD, 0, 0, 50, 50, view, 0, 0, nullptr);
  // The view record is reached through a lock, and the pointer is good only until ViewUnlock; the
  // canvas is therefore set between the two calls.
  LPVIEWRECORD v = ViewLock(view);
  v->canvas = paint;
  ViewUnlock(view);
  // The box code is given no view by its callers, so the marquee it stops is that of the active
  // view. Without this line the document's state would stay untouched.
  ViewWnd.active = view;
  /* The marquee-shown word of the document while each box is up. */
  static short doc_;
  // The lambda below must convert to a plain function pointer and so cannot capture; it reaches
  // the document and the list through statics. Statics keep their values between runs, hence the
  // assignment and the clear that follow.
  static std::vector<short> during;
  doc_ = doc;
  during.clear();
  MsgShowOverride = [](HWND owner, LPCSTR text, LPCSTR caption, UINT style) -> short {
    during.push_back(DocLock(doc_)->marqueeState);
    DocUnlock(doc_);
    return RecordBox(owner, text, caption, style);
  };
  // Both fields are needed: selKind says there is a selection, marqueeState that its marquee is
  // shown. The last part of the test sets selKind to 0 and leaves marqueeState at 1.
  TestDocs::Edit(doc, [](DOCRECORD &d) {
    d.selKind = 1;
    d.marqueeState = 1;
  });
  // An ordinary error and the out-of-memory text are both tried, since both must stop the marquee.
  MsgBoxById(0, 3997, 0, 0);
  MsgBoxById(0, IDS_NOMEMORY, 0, 0);
  EXPECT_EQ(during, (std::vector<short>{0, 0})) << "the marquee stops while a box is up";
  EXPECT_EQ(DocLock(doc)->marqueeState, 1) << "and runs again after it";
  DocUnlock(doc);
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.selKind = 0; });
  MsgBoxById(0, 3997, 0, 0);
  // marqueeState is still 1 from before. Seeing 1 while the box is up shows that a document
  // without a selection is left alone.
  EXPECT_EQ(during.back(), 1) << "no selection, no marquee to stop";
  MsgShowOverride = RecordBox;
  // The active view is shared state and would outlast the documents of this test, so it is cleared
  // before they go.
  ViewWnd.active = 0;
}

TEST_F(MsgBoxTest, FileNameContextIsAppendedToTextsWithoutArguments) {
  // The name stays in force for the boxes that follow until it is replaced or cleared; it is not
  // used up by the first one.
  MsgSetFileContext("C:\\PHOTOS\\CAT.TIF");
  MsgBoxById(0, 3993, 0, 0);
  EXPECT_EQ(LastBoxText(), "File creation error. The file or directory may be write-protected or missing, "
                           "or file is open on the network. [F002] [C:\\PHOTOS\\CAT.TIF]");
  /* A text with arguments uses them instead. */
  MsgBoxById(0, 129, (LPARAM) "C:\\B.TIF", 0);
  EXPECT_EQ(LastBoxText(), "Replace existing C:\\B.TIF ?");
  MsgSetFileContext("C:\\PHOTOS\\1994\\SUMMER\\HOLIDAY\\ISLAND\\BEACH\\MORNING.TIF");
  MsgBoxById(0, 3997, 0, 0);
  EXPECT_EQ(LastBoxText(), "Error reading file. [D005] [C:\\...\\HOLIDAY\\ISLAND\\BEACH\\MORNING.TIF]");
  /* A name that holds conversions stays text. */
  MsgSetFileContext("C:\\%s%n%d.TIF");
  MsgBoxById(0, 3997, 0, 0);
  EXPECT_EQ(LastBoxText(), "Error reading file. [D005] [C:\\%s%n%d.TIF]");
  MsgClearFileContext();
  MsgBoxById(0, 3997, 0, 0);
  EXPECT_EQ(LastBoxText(), "Error reading file. [D005]");
}

// Shortening depends on the argument and on the text. An argument with a blank inside does not
// count as a path and stays whole, however long. Id 730, whose text is nothing but the argument,
// shows even a long path in full, while 129 and 421, which set the path into a sentence, shorten
// it.
TEST_F(MsgBoxTest, PathArgumentsAreShortened) {
  const char *longPath = "C:\\PICTURES\\1994\\SUMMER\\HOLIDAY\\ISLAND\\BEACH_MORNING.TIF";
  const struct {
    UINT id;
    const char *arg;
    const char *text;
  } cases[] = {
      {129, longPath, "Replace existing C:\\...\\HOLIDAY\\ISLAND\\BEACH_MORNING.TIF ?"},
      {129, "C:\\SHORT.TIF", "Replace existing C:\\SHORT.TIF ?"},
      {129, "C:\\TWO WORDS\\IS NOT A PATH\\AT ALL\\XXXXXXXXXXXXXXXXXXXX.TIF",
       "Replace existing C:\\TWO WORDS\\IS NOT A PATH\\AT ALL\\XXXXXXXXXXXXXXXXXXXX.TIF ?"},
      {730, longPath, longPath},
      {421, longPath, "Invalid private INI path name - C:\\...\\HOLIDAY\\ISLAND\\BEACH_MORNING.TIF. [E005]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arg);
    MsgBoxById(0, c.id, (LPARAM)c.arg, 0);
    EXPECT_EQ(LastBoxText(), c.text);
  }
  char out[46];
  // The size includes the terminator: 46 bytes hold at most 45 characters.
  AppShortenPath(out, longPath, sizeof out);
  EXPECT_LE(strlen(out), 45u);
}

// The declared kind of an id decides how much of an LPARAM is read and with which sign. For 2004
// only the low word counts, so 0x1234 in the high word vanishes, and the bits of (WORD)-20 come
// out as -20. For 2013 the low word 65535 is unsigned and is not shown as -1. 2014 reads the full
// long. A null text argument, as in the last row, gives an empty string.
TEST_F(MsgBoxTest, ArgumentsAreReadAsTheirIdDeclaresAndCutToFit) {
  const std::string longText(1000, 'x');
  const struct {
    UINT id;
    LPARAM a1, a2;
    std::string text;
  } cases[] = {
      {2004, MAKELONG(5, 0x1234), MAKELONG(100, 7), "The value must be within range (5..100). [M004]"},
      {2004, MAKELONG((WORD)-20, 0), 20, "The value must be within range (-20..20). [M004]"},
      {2013, MAKELONG(65535, 0), 3, "The value must be within range (65535..3). [M006]"},
      {2014, -100000, 2000000, "The value must be within range (-100000..2000000). [M005]"},
      {2006, 640, 480, "The selection area must be 640 x 480 pixels or smaller. [S008]"},
      {5842, 4096, 0, "Insufficient memory to perform this operation. Only 4096 K is allocated. [M204]"},
      /* a number given to a text without conversions is not read at all */
      {3997, 12345, 0, "Error reading file. [D005]"},
      {2018, (LPARAM) "A", (LPARAM) "B", "Update current editing [A] to B?"},
      {2018, (LPARAM) "A", 0, "Update current editing [A] to ?"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    MsgBoxById(0, c.id, c.a1, c.a2);
    EXPECT_EQ(LastBoxText(), c.text);
  }
  /* An over-long text argument is cut, and the text behind it kept. */
  MsgBoxById(0, 2002, (LPARAM)longText.c_str(), 0);
  std::string got = LastBoxText();
  // The finished text is limited to 384 characters. The 22 characters in front of the argument and
  // the 2 behind it are kept, which leaves room for 360 of the 1000 x's.
  EXPECT_EQ(got.size(), 384u);
  EXPECT_EQ(got.rfind("Save current editing [xxx", 0), 0u);
  EXPECT_EQ(got.substr(got.size() - 3), "x]?");
  MsgBoxById(0, 730, (LPARAM)longText.c_str(), 0);
  EXPECT_EQ(LastBoxText(), longText.substr(0, 384));
  // Id 0 loads no text: the first argument is itself the message, and the same 384 limit applies.
  MsgBoxById(0, 0, (LPARAM)longText.c_str(), 0);
  EXPECT_EQ(LastBoxText(), longText.substr(0, 384)) << "a finished text";
}

// A conversion is carried out only if it agrees with the declared kind of its argument; otherwise
// it writes nothing. So %s with the long 7 is not followed as a pointer, and a third %s finds no
// argument. %% takes no argument. With cap 10 there is room for 9 characters: " tail" needs 5, so
// the text argument is cut to "abcd". Unsupported conversions and a lone % at the end are dropped.
TEST_F(MsgBoxTest, FormatterTakesOnlyDeclaredKinds) {
  const struct {
    const char *format;
    MsgArgKinds kinds;
    LPARAM a1, a2;
    int cap;
    const char *want;
  } cases[] = {
      {"%s and %d", {MA_LONG, MA_TEXT}, 7, (LPARAM) "t", 64, " and "},
      {"100%% %5d|%-4u|", {MA_SHORT, MA_WORD}, 42, 9, 64, "100%    42|9   |"},
      {"%x %lX", {MA_WORD, MA_DWORD}, 255, (LPARAM)0xABCDEF01, 64, "ff ABCDEF01"},
      {"%s%s%s", {MA_TEXT, MA_TEXT}, (LPARAM) "a", (LPARAM) "b", 64, "ab"},
      {"[%.2s] [%5s]", {MA_TEXT, MA_TEXT}, (LPARAM) "abcdef", (LPARAM) "z", 64, "[ab] [    z]"},
      {"%s tail", {MA_TEXT, MA_NONE}, (LPARAM) "abcdefgh", 0, 10, "abcd tail"},
      {"trailing %", {MA_NONE, MA_NONE}, 0, 0, 64, "trailing "},
      {"%n%p%c", {MA_TEXT, MA_LONG}, (LPARAM) "x", 1, 64, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    char out[64];
    // Filled with a visible character, so that a missing terminator shows up in the comparison and
    // is not hidden by a buffer that happened to be zero.
    memset(out, '#', sizeof out);
    int n = MsgFormat(out, c.cap, c.format, c.kinds, c.a1, c.a2);
    EXPECT_STREQ(out, c.want);
    EXPECT_EQ(n, (int)strlen(c.want));
    // The terminator belongs right behind the text but no further than the last byte of cap. For
    // the "tail" row both are index 9.
    EXPECT_EQ(out[c.cap - 1 < n ? c.cap - 1 : n], 0);
  }
}

// Text holds 255 characters and a terminator. What does not fit goes on in Detail, and DetailId
// tells the library's box whether there is a detail: KV_NODETAIL for none, 0 when Detail is
// filled. 255 characters still fit without one.
TEST_F(MsgBoxTest, LongTextsGoOnInTheDetailOfTheLibrarysBox) {
  std::string words;
  // The loop ends with 370 to 377 characters, and the code adds 6. At 383 at most, the text is too
  // long for Text alone yet still within the 384 of a finished message.
  while (words.size() < 370)
    words += "word" + std::to_string(words.size()) + " ";
  words += "[X001]";
  const struct {
    std::string text;
    bool detail;
  } cases[] = {
      {"Short. [A001]", false},
      {std::string(255, 'a'), false},
      {words, true},
      {std::string(300, 'b'), true}, /* no blank: cut where the field ends */
  };
  for (const auto &c : cases) {
    KVMSGBLOCK b;
    // Filled with a non-zero pattern, so that a field MsgSplitForBox leaves unset cannot pass for
    // a terminator or for a DetailId of 0.
    memset(&b, 0x55, sizeof b);
    MsgSplitForBox(c.text.c_str(), &b);
    ASSERT_LE(strlen(b.Text), 255u);
    if (!c.detail) {
      EXPECT_EQ(b.Text, c.text);
      EXPECT_EQ(b.DetailId, KV_NODETAIL);
      continue;
    }
    EXPECT_EQ(b.DetailId, 0);
    // When the cut falls on a blank, that blank is in neither part, so it is put back before
    // comparing. The 300 b's have none: 255 and 45 characters join directly, and nothing may be
    // lost.
    std::string joined = std::string(b.Text) + (c.text[strlen(b.Text)] == ' ' ? " " : "") + b.Detail;
    EXPECT_EQ(joined, c.text);
  }
}

TEST_F(MsgBoxTest, PathHelpers) {
  const struct {
    const char *path;
    int n;
    const char *out;
    short result;
  } shorten[] = {
      {"C:\\PICTURES\\1994\\SUMMER\\BEACH.TIF", 20, "C:\\...\\BEACH.TIF", 1},
      {"C:\\PICTURES\\1994\\SUMMER\\BEACH.TIF", 34, "C:\\PICTURES\\1994\\SUMMER\\BEACH.TIF", 1},
      {"C:\\PICTURES\\1994\\SUMMER\\BEACH.TIF", 27, "C:\\...\\SUMMER\\BEACH.TIF", 1},
      {"C:\\A_VERY_LONG_FILE_NAME.TIF", 10, "C:\\A_VERY", 0},
      {"C:\\DIR\\A_VERY_LONG_FILE_NAME.TIF", 12, "C:\\DIR\\A_VE", 0},
  };
  for (const auto &c : shorten) {
    char out[64];
    EXPECT_EQ(AppShortenPath(out, c.path, c.n), c.result) << c.path << " " << c.n;
    EXPECT_STREQ(out, c.out);
  }
  // The position counts from 1 and only covers the two arguments a message can have, so a %s in
  // third place gives 0, the same as no %s. %% is not counted as an argument.
  const struct {
    const char *format;
    short position;
  } finds[] = {{"%s", 1}, {"%d of %s", 2}, {"%d %d %s", 0}, {"100%% %s", 1}, {"%-20s", 1},
               {"%ld", 0}, {"", 0}, {"%", 0}};
  for (const auto &c : finds)
    EXPECT_EQ(MsgFindStringArg(c.format), c.position) << c.format;
  // Blanks around the path are ignored, a blank inside it rules it out, and a drive letter with a
  // colon is needed: "A:" is enough, "CAT.TIF" is not.
  const struct {
    const char *text;
    short path;
  } looks[] = {{"C:\\A.TIF", 1}, {"  C:\\A.TIF  ", 1}, {"C:\\MY FILE.TIF", 0}, {"CAT.TIF", 0},
               {"", 0}, {"A:", 1}};
  for (const auto &c : looks)
    EXPECT_EQ(MsgLooksLikePath(c.text), c.path) << c.text;
}

TEST_F(MsgBoxTest, OwnerAndModality) {
  HWND frame = MakeWindow("Frame");
  HWND other = MakeWindow("Dialog");
  // The active window must differ from the frame, or the table could not tell which of the two
  // became the owner.
  SetActiveWindow(other);
  AppSetFrameWindow(frame);
  // The frame owns the box unless start-up, an open dialog or a busy companion makes the active
  // window the better owner. Modality is a separate decision: start-up and the end of Windows make
  // the box system modal, yet in the latter case the frame remains the owner.
  const struct {
    const char *what;
    BOOL startup, ending;
    short modal;
    BOOL companion;
    HWND owner;
    BOOL systemModal;
  } cases[] = {
      {"after start-up", FALSE, FALSE, 0, FALSE, frame, FALSE},
      {"during start-up", TRUE, FALSE, 0, FALSE, other, TRUE},
      {"a dialog is up", FALSE, FALSE, 1, FALSE, other, FALSE},
      {"a companion works", FALSE, FALSE, 0, TRUE, other, FALSE},
      {"Windows ends", FALSE, TRUE, 0, FALSE, frame, TRUE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // All four conditions are set for each row, so nothing carries over from the row before.
    MsgSetStartupMode(c.startup);
    MsgSetEndSession(c.ending);
    DlgSetModalDepth(c.modal);
    AppSetCompanionBusy(c.companion);
    MsgBoxById(0, 3997, 0, 0);
    EXPECT_EQ(Shown().back().owner, c.owner);
    EXPECT_EQ((Shown().back().style & MB_SYSTEMMODAL) != 0, (bool)c.systemModal);
  }
  MsgSetStartupMode(FALSE);
  MsgSetEndSession(FALSE);
  DlgSetModalDepth(0);
  AppSetCompanionBusy(FALSE);
  AppSetFrameWindow(0);
  MsgBoxById(0, 3997, 0, 0);
  EXPECT_TRUE(Shown().back().style & MB_SYSTEMMODAL) << "no frame window";

  /* A refused close names the window it brings forward. */
  AppSetFrameWindow(frame);
  // The pending window takes precedence over the frame as owner of this message, although a frame
  // is set and no dialog is up.
  MsgSetPendingActive(other);
  MsgFinishOperationFirst();
  EXPECT_EQ(LastBoxText(), "Please finish the Lumivex operation first. [N004]");
  EXPECT_EQ(Shown().back().owner, other);
  EXPECT_EQ(Shown().back().style, (UINT)(MB_SYSTEMMODAL | MB_ICONEXCLAMATION));
  // Pending state is not reset by the fixture's own SetUp, so it is cleared here before the window
  // is destroyed.
  MsgSetPendingActive(0);
}

/* The views' repaints wait while the box is up, until it is seen. */
HWND gPending;
// Runs in place of the box and plays the timer by hand. A count of 0 means an open but empty list,
// -1 no list at all. The first tick finds no pending window and must go on collecting; once the
// box's window is named, the next tick ends the wait.
short BusyBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  RecordBox(owner, text, caption, style);
  EXPECT_EQ(ViewInvalListCount(), 0) << "the list is open";
  MsgBusyOnTimer();
  EXPECT_TRUE(MsgBusyCollecting()) << "the box is not seen yet";
  EXPECT_EQ(ViewInvalListCount(), 0);
  MsgSetPendingActive(gPending);
  MsgBusyOnTimer();
  EXPECT_FALSE(MsgBusyCollecting());
  EXPECT_EQ(ViewInvalListCount(), -1) << "carried out and freed";
  return IDOK;
}

TEST_F(MsgBoxTest, BusyStateHoldsRepaintsUntilTheBoxIsSeen) {
  AppSetFrameWindow(MakeWindow("Frame"));
  // BusyBox reads this handle while MsgBoxById runs, so the window has to exist before the call.
  gPending = MakeWindow("Box");
  MsgShowOverride = BusyBox;
  MsgBoxById(0, 3997, 0, 0);
  EXPECT_EQ(ViewInvalListCount(), -1);
  EXPECT_EQ(MsgBoxDepth, 0);
  // BusyBox set the pending window and does not clear it; the box code must do so itself, or a
  // later box would take a stale window for its own.
  EXPECT_EQ(MsgPendingActive, 0);
  /* Without a frame there is nothing to hold back. */
  AppSetFrameWindow(0);
  MsgShowOverride = RecordBox;
  MsgBoxById(0, 3997, 0, 0);
  EXPECT_EQ(ViewInvalListCount(), -1) << "no list was opened";
}

/* Real boxes: a message filter reads the box's caption and the texts of
 * its items, and presses a key. */
std::string gBoxCaption;
// Holds the texts of hidden items too, whereas gBoxShownTexts below takes only visible ones; the
// difference tells the two kinds of box apart.
std::vector<std::string> gBoxTexts;
WPARAM gBoxKey = VK_RETURN;

// The filter runs for each message of the box's loop. This flag limits it to one reading and one
// key per box; without it the texts would pile up and spare keys could reach the next box.
bool gPressed;
std::vector<std::string> gBoxShownTexts;

// Answers a real box from inside its own message loop, since MsgBoxById does not return until a
// button is chosen. Returning 0 lets the message go on to the box as usual.
LRESULT CALLBACK AnswerBox(int code, WPARAM, LPARAM lp) {
  if (code != MSGF_DIALOGBOX || !lp || gPressed)
    return 0;
  HWND box = GetActiveWindow();
  HWND focus = GetFocus();
  // Early messages can arrive before the box is active and has the focus. gPressed stays false
  // then, so the next message tries again.
  if (!box || !focus)
    return 0;
  char t[400];
  GetWindowText(box, t, sizeof t);
  gBoxCaption = t;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    GetWindowText(c, t, sizeof t);
    gBoxTexts.push_back(t);
    if (IsWindowVisible(c))
      gBoxShownTexts.push_back(t);
  }
  // The key is posted, not sent: it has to come through the box's message loop, where Enter and
  // Escape are turned into a button. Sent straight to the focused window, it would bypass that
  // step.
  PostMessage(focus, WM_KEYDOWN, gBoxKey, 0);
  gPressed = true;
  return 0;
}

bool Has(const std::vector<std::string> &v, const std::string &s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(MsgBoxTest, RealBoxesShowTheTextAndAnswer) {
  MakeWindow("Owner"); /* the task's queue, which takes the nudge below */
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, AnswerBox, 0, GetCurrentTask());
  // With no override the real boxes are opened; TearDown puts RecordBox back.
  MsgShowOverride = nullptr;
  /* During start-up the platform's box, which shows the text as an item;
   * afterwards the custom-control library's, which paints it and keeps it
   * in a hidden item. */
  const struct {
    BOOL startup;
    UINT id;
    WPARAM key;
    short result;
    std::vector<std::string> items;
  } cases[] = {
      {TRUE, 3995, VK_RETURN, IDOK, {"File not found. [F004]", "OK"}},
      {TRUE, 493, VK_RETURN, IDYES, {"Do you want to keep Windows clipboard data?", "&Yes", "&No"}},
      {FALSE, 3995, VK_RETURN, IDOK, {"File not found. [F004]", "OK"}},
      {FALSE, 643, VK_ESCAPE, IDCANCEL, {"Close all images without saving changes?", "&Yes", "&No", "Cancel"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    MsgSetStartupMode(c.startup);
    gBoxCaption.clear();
    gBoxTexts.clear();
    gBoxShownTexts.clear();
    gPressed = false;
    gBoxKey = c.key;
    // Posted before the box opens, because the test gets no further turn until it is answered. It
    // gives the box's loop a message, and so the filter a call, even if nothing else arrives.
    PostAppMessage(GetCurrentTask(), WM_NULL, 0, 0);
    EXPECT_EQ(MsgBoxById(0, c.id, 0, 0), c.result);
    EXPECT_EQ(gBoxCaption, "Lumivex");
    for (const std::string &item : c.items)
      EXPECT_TRUE(Has(gBoxTexts, item)) << item;
    char text[200];
    LoadString(AppInstance, c.id, text, sizeof text);
    // The visible items contain the text only in the start-up box; a match in the other mode would
    // mean that the wrong box was opened.
    EXPECT_EQ(Has(gBoxShownTexts, text), (bool)c.startup) << "which box showed it";
  }
  // The filter must go before the test ends, or it would read and answer dialogs opened by later
  // tests in this task.
  UnhookWindowsHookEx(hook);
}

} // namespace

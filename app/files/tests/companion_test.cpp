/* Companion programs: the import and export requests and their blocks,
 * the answers taken only from the running companion's window with blocks
 * checked against their sizes, types and buffers, a companion whose
 * window is gone, F1 on EXPORT.EXE, and the real lvpartner importing and
 * exporting netpbm images that the document's rows must equal. */
#include "iacfixture.h"

#include "frame.h"
#include "iachelp.h"
#include "progress.h"

#include <unistd.h>

namespace {

// Checks how the editor trades images with companion programs, with the fixture's window playing
// the companion first and the real lvpartner later. An import or export starts a program, marks
// the editor busy and posts a request whose lParam carries handles or buffer ids. The answer is a
// message to the frame with a result block in wParam. CompanionBusy and IacCompanionWindow are the
// state shared by both directions, so a test that starts a second exchange must first clear them
// or let the companion finish.
class CompanionTest : public IacTest {
protected:
  /* A result block naming the buffers, with a description of type. */
  static HGLOBAL Result(short image, short mask, short floating, WORD cls, WORD exact, DWORD bytes = 56) {
    // Word 0 of the description is the horizontal resolution: the 120 put here is expected back as
    // xRes in the document record.
    HGLOBAL desc = Block(198);
    Put16(desc, 0, 120);
    Put16(desc, 2, 60);
    Put16(desc, IAC_D_CLASS, cls);
    Put16(desc, IAC_D_TYPE, exact);
    HGLOBAL x = Block(bytes);
    Put16(x, 0, (WORD)desc);
    // The three buffer ids fill bytes 2 to 7, so a block of 6 bytes gets none of them and keeps
    // just the description handle.
    if (bytes >= 8) {
      Put16(x, 2, (WORD)image);
      Put16(x, 4, (WORD)mask);
      Put16(x, 6, (WORD)floating);
    }
    return x;
  }
  // Leaves an import running and the inbox empty, so a test sees just what comes after the
  // request. The ASSERT leaves this helper alone; the calling test goes on even if the start
  // failed.
  void StartImport() {
    MakeCompanion();
    Entry("IMPORT", "IM1", "Scan;SCAN.EXE;ScanWin;A");
    ASSERT_EQ(IacRunImport(1), 1);
    lvt::RunUntilIdle();
    CompanionInbox().clear();
  }
};

TEST_F(CompanionTest, ImportPostsTheCodeAndTheForegroundColourOnce) {
  MakeCompanion();
  Entry("IMPORT", "IM1", "Scan;SCAN.EXE;ScanWin;A");
  Entry("IMPORT", "IM2", "Missing;NOPE.EXE;ScanWin;B");
  Entry("IMPORT", "IM3", "Elsewhere;..\\program\\SCAN.EXE;ScanWin;C");
  Entry("IMPORT", "IM4", "Drive;C:SCAN.EXE;ScanWin;D");
  DWORD fg = RGB(10, 20, 30);
  ColorAccessFgBg(COLOR_SET_FG, &fg);
  // Items 2 to 4 name a missing program, a path and a drive, and 5 has no entry. They run before
  // the good item because a running companion also makes IacRunImport answer 0, which would hide
  // why they were refused.
  for (short n : {2, 3, 4, 5})
    EXPECT_EQ(IacRunImport(n), 0) << n;
  EXPECT_TRUE(CompanionInbox().empty());
  EXPECT_FALSE(CompanionBusy);

  ASSERT_EQ(IacRunImport(1), 1);
  EXPECT_TRUE(CompanionBusy);
  lvt::RunUntilIdle();
  ASSERT_EQ(CompanionInbox().size(), 1u);
  const PostedMessage m = CompanionInbox()[0];
  EXPECT_EQ(m.message, (UINT)IAC_MSG_IMPORT);
  EXPECT_EQ(m.wParam, 'A');
  EXPECT_EQ((HWND)LOWORD(m.lParam), frame_);
  HGLOBAL block = (HGLOBAL)HIWORD(m.lParam);
  ASSERT_EQ(GlobalSize(block), 28u);
  const BYTE *p = (const BYTE *)GlobalLock(block);
  // RGB(10, 20, 30) is stored low byte first, so the block begins with 10, 20, 30, 0.
  EXPECT_EQ(std::vector<BYTE>(p, p + 4), (std::vector<BYTE>{10, 20, 30, 0}));
  GlobalUnlock(block);
  // The block belongs to the receiver once posted; here the test stands in for the companion and
  // frees it.
  GlobalFree(block);

  // Drops beeps from the earlier refusals, so the one counted below comes from the second start.
  lvt::TakeBeeps();
  EXPECT_EQ(IacRunImport(1), 0) << "one companion at a time";
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
  lvt::RunUntilIdle();
  EXPECT_EQ(CompanionInbox().size(), 1u);
}

// Each case sets the busy state by hand, sends one answer to the frame and checks four things: the
// busy flag, the number of views, the box shown and whether the companion was told to close. View
// 1 is the test's own document, so 2 means the result became a document.
TEST_F(CompanionTest, AnswersCountOnlyFromTheRunningCompanion) {
  HWND view = MakeView(DOC_GRAY, 12, 6);
  short docImage = DocGetAttr(ViewGetDocId(view), 16);
  std::vector<BYTE> docRows = Rows(docImage);
  enum Sender { kCompanion, kOther };
  const struct Case {
    const char *name;
    UINT message;
    Sender sender;
    BOOL running;
    int block; /* 0 none, 1 wParam 1, 2 a good result, 3 the document's buffer, 4 short, 5 type 6, 6 depth */
    BOOL busyAfter;
    int views;
    const char *box;
  } cases[] = {
      {"from another window", IAC_MSG_DONE, kOther, TRUE, 2, TRUE, 1, nullptr},
      {"while none runs", IAC_MSG_DONE, kCompanion, FALSE, 2, FALSE, 1, nullptr},
      {"done without a block", IAC_MSG_DONE, kCompanion, TRUE, 0, FALSE, 1, nullptr},
      {"done with a result", IAC_MSG_DONE, kCompanion, TRUE, 2, FALSE, 2, nullptr},
      {"failed, reported", IAC_MSG_FAILED, kCompanion, TRUE, 1, FALSE, 1, "[I009]"},
      {"failed quietly", IAC_MSG_FAILED, kCompanion, TRUE, 0, FALSE, 1, nullptr},
      {"cancelled", IAC_MSG_CANCELLED, kCompanion, TRUE, 1, FALSE, 1, nullptr},
      {"the document's buffer", IAC_MSG_DONE, kCompanion, TRUE, 3, FALSE, 1, "[I011]"},
      {"a short block", IAC_MSG_DONE, kCompanion, TRUE, 4, FALSE, 1, "[I011]"},
      {"a partner's type 6", IAC_MSG_DONE, kCompanion, TRUE, 5, FALSE, 1, "[I011]"},
      {"8 bits as RGB", IAC_MSG_DONE, kCompanion, TRUE, 6, FALSE, 1, "[I011]"},
  };
  MakeCompanion();
  HWND other = CreateWindow("ScanWin", "Other", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    CompanionInbox().clear();
    // Set directly instead of through IacRunImport, so no request message lands in the inbox that
    // is searched for WM_CLOSE below.
    CompanionBusy = TRUE;
    IacCompanionWindow = companion_;
    // A new buffer for each case, since a good result hands it to a document that is closed again.
    short made = PartnerBuffer(8, 12, 6);
    std::vector<BYTE> madeRows = Rows(made);
    WPARAM w = 0;
    switch (c.block) {
    // Here 1 is a plain flag, not a handle: a failure with 1 brings up [I009], with 0 it stays
    // quiet, and a cancel shows nothing even with 1.
    case 1: w = 1; break;
    case 2: w = (WPARAM)Result(made, -1, -1, DOC_GRAY, DOC_GRAY); break;
    case 3: w = (WPARAM)Result(docImage, -1, -1, DOC_GRAY, DOC_GRAY); break;
    case 4: w = (WPARAM)Result(made, -1, -1, DOC_GRAY, DOC_GRAY, 6); break;
    case 5: w = (WPARAM)Result(made, -1, -1, DOC_INDEXED, 6); break;
    // The buffer was made with 8 bits a pixel but is described as RGB, so class and type agree
    // with each other and the depth alone is wrong.
    case 6: w = (WPARAM)Result(made, -1, -1, DOC_RGB, DOC_RGB); break;
    }
    if (!c.running) {
      CompanionBusy = FALSE;
      IacCompanionWindow = 0;
    }
    HWND from = c.sender == kCompanion ? companion_ : other;
    // The low word of lParam names the sender, which the frame compares with the running
    // companion's window.
    SendMessage(frame_, c.message, w, MAKELONG(from, 0));
    lvt::RunUntilIdle();
    EXPECT_EQ(CompanionBusy, c.busyAfter);
    EXPECT_EQ(ViewCount(), c.views);
    if (c.box) {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_NE(Shown()[0].text.find(c.box), std::string::npos) << Shown()[0].text;
    } else {
      EXPECT_TRUE(Shown().empty()) << LastBoxText();
    }
    // The running companion is told to close after each of its answers, including failures and
    // refused blocks; a stranger's message or one sent while none runs closes nothing.
    BOOL closed = !CompanionInbox().empty() && CompanionInbox().back().message == WM_CLOSE;
    EXPECT_EQ(closed, c.running && c.sender == kCompanion);
    if (c.views == 2) {
      DOCRECORD d;
      ASSERT_TRUE(DocCopyRecord(ActiveDoc(), &d));
      // The document takes over the partner's buffer itself rather than a copy: same id, same
      // rows.
      EXPECT_EQ(d.image, made);
      EXPECT_EQ((int)d.xRes, 120);
      EXPECT_EQ(Rows(made), madeRows);
      // Brings the count back to one view, which the next case relies on.
      CloseActive();
    }
    // Checked after every case, but it matters most where the result names the document's own
    // buffer: refusing it must not free or change that buffer.
    EXPECT_EQ(Rows(docImage), docRows);
    // The first case ends still busy and refused results may leave buffers behind, so all of it is
    // reset before the next round.
    CompanionBusy = FALSE;
    IacPartnerFreeBuffers();
    IacCompanionWindow = 0;
  }
  DestroyWindow(other);
}

TEST_F(CompanionTest, ExportSendsTheBufferIdOrTheExchangeBlock) {
  MakeCompanion();
  Entry("EXPORT", "EX1", "Out;SCAN.EXE;ScanWin;E");
  Entry("EXPORT", "EX2", "Full;SCAN.EXE;ScanWin;F;yes");
  EXPECT_EQ(IacRunExport(1), 0) << "no image to export";
  HWND view = MakeView(DOC_INDEXED, 30, 20);
  short doc = ViewGetDocId(view);
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  LOGPALETTE *log = (LOGPALETTE *)buf.data();
  log->palVersion = 0x300;
  log->palNumEntries = 256;
  // Each channel follows a different rule, so a swapped channel or shifted entry shows. Entry 200
  // is 200, 55, 100 and entry 7 has green 255 - 7 = 248; both are checked below.
  for (int i = 0; i < 256; i++)
    log->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0};
  DocSetPalette(doc, CreatePalette(log));

  ASSERT_EQ(IacRunExport(1), 1);
  lvt::RunUntilIdle();
  ASSERT_EQ(CompanionInbox().size(), 1u);
  EXPECT_EQ(CompanionInbox()[0].message, (UINT)IAC_MSG_EXPORT);
  EXPECT_EQ(CompanionInbox()[0].wParam, 'E');
  // Without the fifth field "yes" the high word is the image buffer's id itself; item 2, which has
  // it, sends the handle of an exchange block instead.
  EXPECT_EQ((short)HIWORD(CompanionInbox()[0].lParam), DocGetAttr(doc, 16));
  CompanionBusy = FALSE;
  IacCompanionWindow = 0;

  ASSERT_EQ(IacRunExport(2), 1);
  lvt::RunUntilIdle();
  ASSERT_EQ(CompanionInbox().size(), 2u);
  HGLOBAL x = (HGLOBAL)HIWORD(CompanionInbox()[1].lParam);
  ASSERT_EQ(GlobalSize(x), 56u);
  // The exchange block holds 16-bit handles: the description at 0, the image's depth and size at
  // 2, a mask at 4 and the palette at 10.
  HGLOBAL desc = (HGLOBAL)Get16(x, 0), info = (HGLOBAL)Get16(x, 2), pal = (HGLOBAL)Get16(x, 10);
  ASSERT_EQ(GlobalSize(desc), 198u);
  EXPECT_EQ(Get16(desc, 0), 96);
  EXPECT_EQ(Get16(desc, 2), 48);
  EXPECT_EQ(Get16(desc, IAC_D_CLASS), DOC_INDEXED);
  EXPECT_EQ((short)Get16(desc, IAC_D_IMAGE), DocGetAttr(doc, 16));
  ASSERT_EQ(GlobalSize(info), 184u);
  EXPECT_EQ(Get16(info, 0), 8);
  EXPECT_EQ(Get16(info, 2), 30);
  EXPECT_EQ(Get16(info, 4), 20);
  EXPECT_EQ(Get16(x, 4), 0) << "no mask";
  ASSERT_EQ(GlobalSize(pal), 256u * 3 + 32);
  const BYTE *t = (const BYTE *)GlobalLock(pal);
  // Entries are three bytes each from the start of the block, so entry 200 lies at bytes 600 to
  // 602.
  EXPECT_EQ(std::vector<BYTE>(t + 3 * 200, t + 3 * 201), (std::vector<BYTE>{200, 55, 100}));
  GlobalUnlock(pal);

  // The round trip: the block made for the companion is turned back into a palette, which must
  // hold the same colours.
  HPALETTE back = IacPaletteFromBlock((const BYTE *)GlobalLock(desc), pal);
  GlobalUnlock(desc);
  PALETTEENTRY e{};
  ASSERT_NE(back, 0);
  EXPECT_EQ(GetPaletteEntries(back, 7, 1, &e), 1u);
  EXPECT_EQ(e.peGreen, 248);
  DeleteObject(back);
  for (HGLOBAL h : {desc, info, pal, x})
    GlobalFree(h);
}

// The check must do nothing while the window exists, and once it is gone clear the busy flag, the
// meter and the buffers the companion made.
TEST_F(CompanionTest, ACompanionWhoseWindowIsGoneFreesTheEditor) {
  StartImport();
  EXPECT_FALSE(IacCheckCompanionGone());
  EXPECT_TRUE(CompanionBusy);
  short left = PartnerBuffer(8, 4, 4);
  Send(4352, MAKELONG(0, 100));
  EXPECT_TRUE(ProgressActive);
  DestroyWindow(companion_);
  EXPECT_TRUE(IacCheckCompanionGone());
  EXPECT_FALSE(CompanionBusy);
  EXPECT_FALSE(ProgressActive) << "its meter ends with it";
  EXPECT_LT(BufGetInfo(left, 0), 0) << "what it made and kept is freed";
  // Busy with no companion window recorded means something else holds the editor, so the check
  // must not report a companion gone.
  CompanionBusy = TRUE;
  EXPECT_FALSE(IacCheckCompanionGone()) << "busy for another reason";
}

TEST_F(CompanionTest, TheFrameRefusesCommandsUntilTheCompanionsWindowIsGone) {
  StartImport();
  lvt::TakeBeeps();
  const WORD kActualView = 24657;
  FrameOnCommand(frame_, kActualView, 0);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
  EXPECT_TRUE(CompanionBusy);
  DestroyWindow(companion_);
  // The test does not call IacCheckCompanionGone: the command itself notices the lost window,
  // clears the flag and goes through without a beep.
  FrameOnCommand(frame_, kActualView, 0);
  EXPECT_TRUE(lvt::TakeBeeps().empty());
  EXPECT_FALSE(CompanionBusy);
}

TEST_F(CompanionTest, HelpOnExportExeIsBuiltIn) {
  Put(progDir_ + "/EXPORT.EXE", "MZ");
  // The entry is in lower case while the file is EXPORT.EXE, so the match must ignore case. The
  // import and export items get different help contexts for the same program.
  Entry("IMPORT", "IM1", "Exp;export.exe;W;A");
  Entry("EXPORT", "EX1", "Exp;EXPORT.EXE;W;A");
  char path[260];
  WORD context = 0;
  EXPECT_EQ(IacGetItemHelp(4224, path, &context), IAC_HELP_BUILTIN);
  EXPECT_EQ(context, 45078);
  EXPECT_EQ(IacGetItemHelp(4256, path, &context), IAC_HELP_BUILTIN);
  EXPECT_EQ(context, 45079);
}

/* The real lvpartner: started from the program directory by its quoted
 * path, it answers through the partner channel as LVPARTNR.INI says. */
class LvPartnerTest : public IacTest {
protected:
  void SetUp() override {
    IacTest::SetUp();
    // Entries with a path are refused, so the built program must appear under a bare name in the
    // program directory.
    ASSERT_EQ(symlink(LVPARTNR, (progDir_ + "/LVPARTNR.EXE").c_str()), 0);
    Entry("IMPORT", "IM1", "Partner;LVPARTNR.EXE;LvPartner;P");
    Entry("EXPORT", "EX1", "Partner;LVPARTNR.EXE;LvPartner;Q");
  }
  void TearDown() override {
    // The partner is a separate process, so its window is asked to close and given up to 100
    // rounds to go before the base class tears down what it uses.
    if (HWND w = FindWindow("LvPartner", "LvPartner"))
      PostMessage(w, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100 && FindWindow("LvPartner", "LvPartner"); i++)
      lvt::RunUntilIdle();
    IacTest::TearDown();
  }
  void Order(const char *section, const char *key, const std::string &value) {
    WritePrivateProfileString(section, key, value.c_str(), Dos(WinDir() + "/LVPARTNR.INI").c_str());
  }
  /* Runs until the companion has answered (or 2000 rounds). */
  void RunCompanion() {
    // Waits for both the answer and the end of the window, so the next start does not meet the old
    // partner. The check inside the loop frees the editor when a partner leaves without answering.
    // Running out of rounds is not reported here; callers test CompanionBusy.
    for (int i = 0; i < 2000 && (CompanionBusy || FindWindow("LvPartner", "LvPartner")); i++) {
      lvt::RunUntilIdle();
      IacCheckCompanionGone();
      usleep(200);
    }
  }
  std::string Log() { return Bytes(WinDir() + "/LVPARTNR.LOG"); }
};

TEST_F(LvPartnerTest, ImportsBecomeDocumentsEqualToTheirFiles) {
  const struct {
    const char *mode;
    const char *make; /* ImageMagick arguments */
    const char *file;
    short type;
  } cases[] = {
      {"buffers", "-size 45x31 plasma:fractal -seed 3", "rgb.ppm", DOC_RGB},
      {"buffers", "-size 33x17 gradient:black-white -colorspace gray", "gray.pgm", DOC_GRAY},
      {"document", "-size 29x9 pattern:checkerboard -monochrome", "bits.pbm", DOC_BW},
      {"document", "-size 20x20 plasma:fractal -seed 9", "doc.ppm", DOC_RGB},
  };
  int views = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = home_ + "/" + c.file;
    ASSERT_EQ(Run(std::string("/usr/bin/convert ") + c.make + " -depth 8 " + path), 0);
    Order("Import", "Mode", c.mode);
    Order("Import", "Source", Dos(path));
    ASSERT_EQ(IacRunImport(1), 1);
    RunCompanion();
    EXPECT_FALSE(CompanionBusy);
    // Documents stay open from case to case, so each import must add exactly one view.
    ASSERT_EQ(ViewCount(), ++views) << Log() << LastBoxText();
    DOCRECORD d;
    ASSERT_TRUE(DocCopyRecord(ActiveDoc(), &d));
    EXPECT_EQ(d.type, c.type);
    int w = 0, h = 0;
    // The expected pixels are read from the source file, independent of the partner and the
    // editor.
    std::vector<BYTE> want = PnmPixels(path, &w, &h);
    EXPECT_EQ(BufGetInfo(d.image, 1), w);
    EXPECT_EQ(Rows(d.image), want);
  }
  EXPECT_NE(Log().find("4347"), std::string::npos) << "the meter was asked for";
}

TEST_F(LvPartnerTest, FailuresAndSilenceLeaveNoDocumentAndAFreeEditor) {
  const struct {
    const char *mode;
    const char *box;
  } cases[] = {{"fail", "[I009]"}, {"cancel", nullptr}, {"silent", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    Shown().clear();
    Order("Import", "Mode", c.mode);
    ASSERT_EQ(IacRunImport(1), 1);
    // Still busy because no messages have been run since the start; this shows that RunCompanion
    // is what ends it.
    EXPECT_TRUE(CompanionBusy);
    RunCompanion();
    EXPECT_FALSE(CompanionBusy);
    EXPECT_EQ(ViewCount(), 0);
    if (c.box)
      EXPECT_NE(LastBoxText().find(c.box), std::string::npos) << LastBoxText();
    else
      EXPECT_TRUE(Shown().empty()) << LastBoxText();
  }
}

TEST_F(LvPartnerTest, ExportWritesTheImageAndHostileRequestsAreRefused) {
  HWND view = MakeView(DOC_RGB, 23, 14);
  short image = DocGetAttr(ViewGetDocId(view), 16);
  std::vector<BYTE> before = Rows(image);
  std::string out = home_ + "/out.ppm";
  Order("Export", "Out", Dos(out));
  Order("Export", "Hostile", "1");
  ASSERT_EQ(IacRunExport(1), 1);
  RunCompanion();
  EXPECT_FALSE(CompanionBusy);
  std::string log = Log();
  // The first three lines are matched with their answer. Those ending in a blank match by request
  // number alone, and the next loop checks their answers.
  for (const char *line : {"4365 1 0 -> 0", "4364 19459 0 -> 0", "4366 77 0 -> 0", "4367 ", "4370 ",
                           "4356 ", "frame still there", "own title LvPartner"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  for (const char *refused : {"4367 ", "4370 ", "4356 "}) {
    size_t at = log.find(refused);
    ASSERT_NE(at, std::string::npos);
    // Takes four characters from the first arrow after the request, so "-> 0" must be how the
    // answer begins.
    EXPECT_EQ(log.substr(log.find("->", at), 4), "-> 0") << refused;
  }
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(Rows(image), before) << "the image stays intact";
  int w = 0, h = 0;
  // The exported file must equal the rows taken before the start, so the refused requests neither
  // spoil the export nor the image.
  EXPECT_EQ(PnmPixels(out, &w, &h), before);
  EXPECT_EQ(w, 23);
  EXPECT_EQ(h, 14);
}

TEST_F(LvPartnerTest, ProcessedImportsEqualImageMagicksTurnsFlipsAndNegatives) {
  const struct {
    const char *make;
    const char *file;
    // The first number is the turn in degrees, the second the flip (1 left to right, 2 top to
    // bottom) and the third 1 for a negative. The turn comes before the flip, as in the reference
    // operators: after a quarter turn the other order gives a different picture.
    const char *params;
    const char *reference; /* ImageMagick's operators */
  } cases[] = {
      {"-size 40x30 plasma:fractal -seed 3", "turn.ppm", "90 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "-rotate 90 -flop"},
      {"-size 33x17 gradient:black-white -colorspace gray", "gray.pgm", "-90 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
       "-rotate -90 -flip -negate"},
      {"-size 32x9 pattern:checkerboard -monochrome", "bits.pbm", "0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
       "-flop -negate"},
  };
  int views = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = home_ + "/" + c.file, want = home_ + "/want-" + c.file;
    ASSERT_EQ(Run(std::string("/usr/bin/convert ") + c.make + " -depth 8 " + path), 0);
    ASSERT_EQ(Run("/usr/bin/convert " + path + " " + c.reference + " " + want), 0);
    Order("Import", "Mode", "process");
    Order("Import", "Source", Dos(path));
    Order("Import", "Params", c.params);
    ASSERT_EQ(IacRunImport(1), 1);
    RunCompanion();
    ASSERT_EQ(ViewCount(), ++views) << Log() << LastBoxText();
    DOCRECORD d;
    ASSERT_TRUE(DocCopyRecord(ActiveDoc(), &d));
    int w = 0, h = 0;
    std::vector<BYTE> pixels = PnmPixels(want, &w, &h);
    // A quarter turn swaps the sides, so the 40x30 picture must arrive 30 wide.
    EXPECT_EQ(BufGetInfo(d.image, 1), w);
    EXPECT_EQ(Rows(d.image), pixels);
  }
}

} // namespace

/* The partner command channel: cursors only when issued, buffers handed
 * over only when made for the partner, an 8-bit black-and-white buffer as
 * a 1-bit document (against ImageMagick's threshold), blocks and texts
 * within their sizes, windows closed and retitled only when the
 * program's, the progress meter suppressed under the editor's own, and
 * the scanning preview's reduction and rows. */
#include "iacfixture.h"

#include "frame.h"
#include "progress.h"

namespace {

// The tests play the partner program: they send numbered commands, mostly with two operands packed
// into the low and high words, and compare the reply with the state of buffers, documents and
// windows. A buffer starts as the partner's, can be filled and read through cursors, and changes
// owner when a document request is accepted. Refusals answer 0, and those that also show an error
// are counted through Shown.
class PartnerTest : public IacTest {};

TEST_F(PartnerTest, RowCommandsTakeOnlyIssuedCursors) {
  short buffer = PartnerBuffer(8, 40, 30);
  // Command 4363 opens a cursor on a buffer, 4365 and 4366 return rows through it, the latter by
  // number, and 4364 closes it. Rows count from 0, so 30 is the first one refused.
  LRESULT cursor = Send(4363, MAKELONG(buffer, 0));
  ASSERT_NE(cursor, 0);
  const BYTE *row0 = (const BYTE *)Send(4365, MAKELONG(cursor, 0));
  ASSERT_NE(row0, nullptr);
  EXPECT_EQ(row0[7], 7);
  const BYTE *row5 = (const BYTE *)Send(4366, MAKELONG(cursor, 5));
  ASSERT_NE(row5, nullptr);
  EXPECT_EQ(row5[0], 25);
  EXPECT_EQ(Send(4366, MAKELONG(cursor, 30)), 0) << "past the last row";

  // Each entry names a cursor that was not issued, except the last, which pairs the real cursor
  // with a wrong buffer. All are refused without a message, unlike the unknown buffer in the open
  // command below.
  const struct {
    WORD id;
    LPARAM lParam;
  } refused[] = {
      {4365, MAKELONG(1, 0)},           {4365, MAKELONG(cursor + 1, 0)}, {4366, MAKELONG(77, 3)},
      {4364, MAKELONG(cursor + 2, 0)}, {4368, MAKELONG(buffer, 5)},     {4368, MAKELONG(buffer + 1, cursor)},
  };
  for (const auto &r : refused)
    EXPECT_EQ(Send(r.id, r.lParam), 0) << r.id << " " << LOWORD(r.lParam);
  EXPECT_TRUE(Shown().empty());

  EXPECT_EQ(Send(4364, MAKELONG(cursor, 0)), 1);
  EXPECT_EQ(Send(4365, MAKELONG(cursor, 0)), 0) << "a closed cursor";
  EXPECT_EQ(Send(4363, MAKELONG(999, 0)), 0);
  EXPECT_EQ(Shown().size(), 1u) << "the bad buffer's error";
  // The failed open must leave no entry behind, and the closed cursor must have given its own
  // back.
  EXPECT_EQ(IacCursorCount(), 0);
}

TEST_F(PartnerTest, BuffersChangeHandsOnlyWhenMadeForThePartner) {
  HWND view = MakeView(DOC_RGB, 20, 10);
  short doc = ViewGetDocId(view), image = DocGetAttr(doc, 16);
  std::vector<BYTE> before = Rows(image);
  // Asks to free a buffer that belongs to a document; the unchanged rows below show that the
  // request had no effect.
  Send(4353, MAKELONG(image, 0));
  EXPECT_EQ(Send(4367, MAKELONG(image, DocRequest(DOC_RGB))), 0);
  EXPECT_EQ(Rows(image), before) << "the document's buffer is neither freed nor adopted";
  EXPECT_EQ(ViewCount(), 1);

  short buffer = PartnerBuffer(24, 16, 12);
  std::vector<BYTE> made = Rows(buffer);
  // A refusal must leave the buffer with the partner, since the next command hands over the same
  // one.
  EXPECT_EQ(Send(4367, MAKELONG(buffer, DocRequest(DOC_GRAY))), 0) << "24 bits are no gray image";
  ASSERT_EQ(Send(4367, MAKELONG(buffer, DocRequest(DOC_RGB))), 1);
  EXPECT_EQ(ViewCount(), 2);
  char title[64];
  GetWindowText(ViewActiveWindow(), title, sizeof title);
  // rfind with position 0 tests for a prefix. The blank after the 1 keeps a number such as 10 from
  // matching.
  EXPECT_EQ(std::string(title).rfind("Untitled - 1 ", 0), 0u) << title;
  short newDoc = ActiveDoc();
  DOCRECORD d;
  ASSERT_TRUE(DocCopyRecord(newDoc, &d));
  EXPECT_EQ(d.image, buffer);
  EXPECT_EQ(d.type, DOC_RGB);
  // The two resolutions differ, so swapped axes would show.
  EXPECT_EQ((int)d.xRes, 150);
  EXPECT_EQ((int)d.yRes, 75);
  EXPECT_EQ(Rows(buffer), made);
  EXPECT_EQ(Send(4367, MAKELONG(buffer, DocRequest(DOC_RGB))), 0) << "handed over already";
  Send(4353, MAKELONG(buffer, 0));
  // A live buffer reports its depth here and a freed one a negative value. After the handover the
  // partner's free request no longer works.
  EXPECT_GT(BufGetInfo(buffer, 0), 0) << "now the document's";

  short spare = PartnerBuffer(8, 4, 4);
  Send(4353, MAKELONG(spare, 0));
  EXPECT_LT(BufGetInfo(spare, 0), 0) << "the partner frees its own";
}

TEST_F(PartnerTest, APlanarBufferBecomesAnRgbDocument) {
  const int w = 8, h = 4;
  short buffer = PartnerBuffer(24, w, h);
  std::vector<BYTE> linear = Rows(buffer); /* red plane, green plane, blue plane */
  ASSERT_EQ(Send(4369, MAKELONG(buffer, DocRequest(DOC_RGB))), 1);
  std::vector<BYTE> got = Rows(buffer), want;
  for (int i = 0; i < w * h; i++)
    for (int plane = 0; plane < 3; plane++)
      want.push_back(linear[(size_t)plane * w * h + i]);
  EXPECT_EQ(got, want);
}

TEST_F(PartnerTest, AnEightBitBlackAndWhiteBufferBecomesABitDocument) {
  // 37 is no multiple of 8, so each packed row ends in a partly used byte.
  const int w = 37, h = 9;
  short buffer = PartnerBuffer(8, w, h);
  std::vector<BYTE> bytes = Rows(buffer);
  // Zeros in the first row guarantee some black pixels: with the threshold at 0, only a value of 0
  // stays black.
  for (int x = 0; x < w; x += 5)
    bytes[(size_t)x] = 0;
  ROWCURSOR c;
  BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c);
  for (int y = 0; y < h; y++)
    std::memcpy(BufNextRow(&c), bytes.data() + (size_t)y * w, w);
  BufCloseRows(&c);
  std::string pgm = home_ + "/bw.pgm", pbm = home_ + "/bw.pbm";
  // The pixel text is built from iterators, so its zero bytes are kept instead of ending it.
  Put(pgm, "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(Run("/usr/bin/convert " + pgm + " -threshold 0 " + pbm), 0);

  ASSERT_EQ(Send(4367, MAKELONG(buffer, DocRequest(DOC_BW))), 1);
  DOCRECORD d;
  ASSERT_TRUE(DocCopyRecord(ActiveDoc(), &d));
  EXPECT_EQ(d.type, DOC_BW);
  EXPECT_EQ(BufGetInfo(d.image, 0), 1);
  std::vector<BYTE> want = PnmPixels(pbm), got = Rows(d.image);
  ASSERT_EQ(got.size(), want.size());
  const int rowBytes = (w + 7) / 8;
  for (size_t i = 0; i < got.size(); i++) {
    // A row takes (37 + 7) / 8 = 5 bytes, or 40 bits, which leaves 3 unused. The mask 0xF8 drops
    // them from the last byte, as their content is not part of the image.
    BYTE keep = (i % rowBytes == (size_t)rowBytes - 1) ? (BYTE)(0xFF << (rowBytes * 8 - w)) : 0xFF;
    EXPECT_EQ(got[i] & keep, want[i] & keep) << "byte " << i;
  }
}

TEST_F(PartnerTest, BlocksTextsAndWindowsAreCheckedBeforeUse) {
  MakeView(DOC_GRAY, 8, 8);
  short buffer = PartnerBuffer(8, 8, 8);
  // 184 bytes is the smallest information block accepted; one byte less is refused.
  HGLOBAL small = Block(183), info = Block(184);
  EXPECT_EQ(Send(4356, MAKELONG(buffer, small)), 0);
  EXPECT_EQ(Send(4356, MAKELONG(buffer, info)), 1);
  EXPECT_EQ(Get16(info, 0), 8);
  EXPECT_EQ(Get16(info, 2), 8);
  EXPECT_EQ(Send(4356, MAKELONG(0, info)), 0);
  GlobalFree(small);
  GlobalFree(info);
  EXPECT_EQ(Send(4362, MAKELONG(CreateRequest(7, 10, 10), 0)), 0) << "no such depth";
  EXPECT_EQ(Shown().size(), 1u);
  HGLOBAL shortRequest = Block(6);
  EXPECT_EQ(Send(4362, MAKELONG(shortRequest, 0)), 0);
  GlobalFree(shortRequest);

  char path[200];
  EXPECT_EQ(Send(4361, 0), 0);
  EXPECT_EQ(Send(4361, (LPARAM)path), 1);
  EXPECT_STREQ(path, IniPaths.privateIni);
  char saved[INI_PATH_MAX];
  lstrcpy(saved, IniPaths.privateIni);
  // 3 + 130 + 4 = 137 characters, over the limit of 128. The real path is put back at once because
  // later code reads the same global.
  std::string longPath = std::string("C:\\") + std::string(130, 'A') + ".INI";
  lstrcpy(IniPaths.privateIni, longPath.c_str());
  EXPECT_EQ(Send(4361, (LPARAM)path), 0) << "more than 128 bytes";
  lstrcpy(IniPaths.privateIni, saved);

  HWND view = ViewActiveWindow();
  HGLOBAL text = Block(16);
  std::strcpy((char *)GlobalLock(text), "Scanned");
  GlobalUnlock(text);
  Send(4360, MAKELONG(view, text));
  char title[64];
  GetWindowText(view, title, sizeof title);
  EXPECT_EQ(std::string(title).rfind("Scanned", 0), 0u) << title;
  HGLOBAL unended = Block(8);
  // Fills the whole block and leaves no room for an end mark, so a reader has to stop at the
  // block's size.
  std::memset(GlobalLock(unended), 'x', 8);
  GlobalUnlock(unended);
  Send(4360, MAKELONG(view, unended));
  GetWindowText(view, title, sizeof title);
  EXPECT_EQ(std::string(title).find('x'), std::string::npos) << "a text without its end is not read";

  MakeCompanion();
  CompanionBusy = TRUE;
  IacCompanionWindow = companion_;
  Send(4350, MAKELONG(0, frame_));
  // Lets a posted close arrive first; otherwise the empty inbox would prove nothing.
  lvt::RunUntilIdle();
  EXPECT_TRUE(CompanionBusy) << "4350 closes only the companion";
  EXPECT_TRUE(CompanionInbox().empty());
  Send(4350, MAKELONG(0, companion_));
  lvt::RunUntilIdle();
  EXPECT_FALSE(CompanionBusy);
  ASSERT_EQ(CompanionInbox().size(), 1u);
  EXPECT_EQ(CompanionInbox()[0].message, (UINT)WM_CLOSE);
}

TEST_F(PartnerTest, OpenFileReadsItsPathWithin256Bytes) {
  // The 5 is there to be overwritten: the handled command 4351 must set the reply to 0. The three
  // ids above it are not the channel's, so the dispatcher returns 0 for them.
  LRESULT r = 5;
  for (WORD id : {4346, 4372, 4373})
    EXPECT_EQ(IacDispatchCommand(frame_, id, 0, &r), 0) << id;
  EXPECT_EQ(IacDispatchCommand(frame_, 4351, 0, &r), 1);
  EXPECT_EQ(r, 0);
  char block[300];
  std::memset(block, 'A', sizeof block);
  // Puts the end after 256 letters, so text and end take 257 bytes, one more than is read.
  block[256] = 0;
  EXPECT_EQ(Send(4354, (LPARAM)block), 0);
  ASSERT_EQ(Shown().size(), 1u);
  Shown().clear();
  std::strcpy(block, "/P C:\\PHOTOS\\CAT.TIF");
  Send(4354, (LPARAM)block);
  ASSERT_EQ(Shown().size(), 1u);
  // The message shows that the /P switch was taken off and the path put in lower case.
  EXPECT_EQ(Shown()[0].text, "File [c:\\photos\\cat.tif] not found. [F010]");
}

TEST_F(PartnerTest, PartnerProgressIsSuppressedUnderTheEditorsOwnMeter) {
  HGLOBAL text = Block(16);
  std::strcpy((char *)GlobalLock(text), " Scanning...");
  GlobalUnlock(text);
  Send(4347, MAKELONG(text, 10));
  EXPECT_TRUE(ProgressActive);
  EXPECT_EQ(Send(4348, MAKELONG(0, 3)), 0);
  Send(4349, 0);
  EXPECT_FALSE(ProgressActive);

  ProgressBegin(" Own...", 100, FALSE);
  // The editor's meter already runs, so the partner's start only raises the flag. Its end command
  // then clears the flag and must leave the meter alone.
  Send(4352, MAKELONG(0, 10));
  EXPECT_TRUE(IacProgressSuppressed);
  EXPECT_EQ(Send(4348, MAKELONG(0, 5)), 0);
  Send(4349, 0);
  EXPECT_FALSE(IacProgressSuppressed);
  EXPECT_TRUE(ProgressActive) << "the editor's meter runs on";
  ProgressEnd(TRUE);
  EXPECT_FALSE(ProgressActive);
}

TEST_F(PartnerTest, ThePreviewReducesToFitAndShowsItsRows) {
  const struct {
    short w, h, cw, ch, n;
  } cases[] = {{4000, 2000, 600, 400, 7}, {600, 400, 600, 400, 1}, {601, 10, 600, 400, 2},
               {30000, 30000, 600, 400, 16}, {1200, 1203, 600, 400, 4}};
  for (const auto &c : cases)
    EXPECT_EQ(IacPreviewReduction(c.w, c.h, c.cw, c.ch), c.n) << c.w << "x" << c.h;

  BYTE info[184] = {};
  IacPutWord(info, 0, 24);
  IacPutWord(info, 2, 64);
  IacPutWord(info, 4, 48);
  IacPutWord(info, 20, 64 * 3);
  IacPutWord(info, IAC_B_TYPE, DOC_RGB);
  FrameState.showScanning = FALSE;
  EXPECT_EQ(Send(4357, (LPARAM)info), 0) << "only while Show Scanning is on";
  FrameState.showScanning = TRUE;
  BYTE bad[184];
  std::memcpy(bad, info, sizeof bad);
  // A row of 64 pixels needs 192 bytes, so 191 is refused.
  IacPutWord(bad, 20, 64 * 3 - 1);
  EXPECT_EQ(Send(4357, (LPARAM)bad), 0) << "a stride short of the width";
  HWND preview = (HWND)Send(4357, (LPARAM)info);
  ASSERT_TRUE(IsWindow(preview));
  char cls[16];
  GetClassName(preview, cls, sizeof cls);
  EXPECT_STREQ(cls, "KVSTWin");
  std::vector<BYTE> rows(64 * 3 * 48);
  // Row y starts with the value 64 * y mod 256, so the sampled rows 0, 17 and 47 start with 0, 64
  // and 192 and cannot be mistaken for each other.
  for (size_t i = 0; i < rows.size(); i++)
    rows[i] = (BYTE)(i * 7);
  for (short y = 0; y < 48; y++) {
    HGLOBAL h = Block(sizeof(IACPREVIEWROW));
    IACPREVIEWROW *r = (IACPREVIEWROW *)GlobalLock(h);
    *r = IACPREVIEWROW{y, rows.data() + (size_t)y * 64 * 3, 1};
    GlobalUnlock(h);
    Send(4359, MAKELONG(preview, h));
  }
  RECT client;
  GetClientRect(preview, &client);
  // At 64 x 48 the image is shown unreduced and centred, so the sample points are shifted by half
  // the space left over.
  const int x0 = (client.right - 64) / 2, y0 = (client.bottom - 48) / 2;
  for (int y : {0, 17, 47})
    for (int x : {0, 31, 63}) {
      const BYTE *p = rows.data() + ((size_t)y * 64 + x) * 3;
      EXPECT_EQ(lvt::PixelAt(preview, x0 + x, y0 + y), RGB(p[0], p[1], p[2])) << x << "," << y;
    }
  Send(4358, MAKELONG(preview, 0));
  EXPECT_FALSE(IsWindow(preview));
}

} // namespace

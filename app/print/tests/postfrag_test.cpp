/* The fragments resource and the sending of one text: the resource's
 * table against the published offsets and lengths, the getter's bounds,
 * the counted buffers a driver receives, the results of a refused or
 * cancelled send, and numbers in tenths. */
#include "corefixture.h"

#include "post.h"
#include "postfragdc.h"

#include <cstring>

namespace {

/* The fragments' copy goes before the heap it lives in. */
class PostFragments : public PrintCoreTest {
protected:
  void TearDown() override {
    PostReleaseFragments();
    PrintCoreTest::TearDown();
  }
};

/* Length (placeholder included) and offset of fragments 1 to 36. */
const struct {
  // Entry k describes fragment k + 1. Each text is followed by one zero byte, so an offset is the
  // one before plus that length plus 1: 148 + 179 + 1 = 328 for fragment 2.
  WORD length, offset;
} kTable[POST_FRAGMENTS] = {
    {179, 148},  {198, 328},  {303, 527},  {13, 831},   {130, 845},  {255, 976},  {38, 1232},
    {27, 1271},  {51, 1299},  {51, 1351},  {15, 1403},  {21, 1419},  {22, 1441},  {6, 1464},
    {9, 1471},   {13, 1481},  {31, 1495},  {68, 1527},  {12, 1596},  {18, 1609},  {22, 1628},
    {74, 1651},  {337, 1726}, {358, 2064}, {238, 2423}, {251, 2662}, {20, 2914},  {16, 2935},
    {10, 2952},  {13, 2963},  {26, 2977},  {216, 3004}, {229, 3221}, {56, 3451},  {239, 3508},
    {337, 3748}};

// Reads a little-endian 16-bit value byte by byte, so the result depends on neither the alignment
// of p nor the byte order of the machine.
WORD Word(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }

TEST_F(PostFragments, TheResourceHoldsTheTableAndTheTexts) {
  HRSRC found = FindResource(AppInstance, "LVTSTR", "Data");
  ASSERT_TRUE(found);
  ASSERT_EQ(SizeofResource(AppInstance, found), 4096u);
  HGLOBAL h = LoadResource(AppInstance, found);
  const BYTE *r = (const BYTE *)LockResource(h);
  ASSERT_NE(r, nullptr);
  // The resource opens with the fragment count as a 32-bit little-endian number, joined here from
  // its low and high words.
  EXPECT_EQ(Word(r) | (Word(r + 2) << 16), POST_FRAGMENTS);
  // The texts begin right after the table: 4 bytes of count and 36 entries of 4 bytes make 148.
  size_t end = 148;
  for (int i = 1; i <= POST_FRAGMENTS; i++) {
    // The count takes the place of an entry 0, so the 1-based fragment number indexes directly:
    // fragment 1 has its length at byte 4 and its offset at byte 6.
    WORD length = Word(r + 4 * i), offset = Word(r + 4 * i + 2);
    EXPECT_EQ(length, kTable[i - 1].length) << i;
    EXPECT_EQ(offset, kTable[i - 1].offset) << i;
    EXPECT_EQ(offset, end) << "fragment " << i << " follows the one before";
    EXPECT_EQ(strlen((const char *)r + offset), length) << i;
    // Fragments 29 to 31 carry no two-byte placeholder. They are words to be put into another
    // text, as fragment 30 is into fragment 1, and "xx" would end up in the middle of the
    // PostScript.
    bool placeholder = i < 29 || i > 31;
    EXPECT_EQ(memcmp(r + offset, "xx", 2) == 0, placeholder) << i;
    end = offset + length + 1u;
  }
  // The last text ends at 3748 + 337 + 1 = 4086, so the final ten bytes of the resource must be
  // zero padding.
  for (size_t k = end; k < 4096; k++)
    ASSERT_EQ(r[k], 0) << "byte " << k;
  const struct {
    int index;
    const char *text;
  } texts[] = {{4, "xxrestore\r\n\r\n"},
               {11, "xx%d.%d %d.%d\r\n"},
               {14, "xx{}\r\n"},
               {19, "xxigamma exp"},
               {29, "readstring"},
               {30, "readhexstring"},
               {31, "/ASCIIHexDecode filter dup"},
               {34, "xxclippath pathbbox pop 0 translate pop pop -1 1 scale\r\n"}};
  for (const auto &t : texts)
    EXPECT_STREQ((const char *)r + kTable[t.index - 1].offset, t.text) << t.index;
  UnlockResource(h);
  FreeResource(h);
}

TEST_F(PostFragments, TheGetterAnswersOneToThirtySixFromItsCopy) {
  // The numbers on either side of the valid range, and one too large for a byte, must give null
  // and not a pointer outside the texts.
  for (short i : {-1, 0, 37, 300})
    EXPECT_EQ(PostGetFragment(i), nullptr) << i;
  LPSTR first = PostGetFragment(1);
  ASSERT_NE(first, nullptr);
  for (short i = 1; i <= POST_FRAGMENTS; i++) {
    LPSTR f = PostGetFragment(i);
    ASSERT_NE(f, nullptr) << i;
    // The kept copy starts at the first text, without the count and table, so its distances are
    // the resource offsets less 148: fragment 2 lies 180 bytes after fragment 1.
    EXPECT_EQ(f - first, kTable[i - 1].offset - 148) << i;
    EXPECT_EQ(strlen(f), kTable[i - 1].length) << i;
  }
  EXPECT_EQ(std::string(PostGetFragment(30)), "readhexstring");
  /* A start forgets what an earlier one kept and loads again. */
  ASSERT_EQ(PostLoadFragments(), 1);
  EXPECT_NE(PostGetFragment(1), nullptr);
}

TEST_F(PostFragments, AFullHeapGivesNoFragmentsUntilThereIsRoom) {
  /* The heap at its largest, with 100 bytes left. */
  void FAR *big = AppHeapAlloc(45000);
  ASSERT_NE(big, nullptr);
  DWORD size, left;
  AppHeapGetInfo(&size, &left);
  void FAR *rest = AppHeapAlloc((WORD)(left - 104));
  ASSERT_NE(rest, nullptr);
  // The texts need 4086 - 148 = 3938 bytes, far more than the 100 or so left. The failure must not
  // be remembered, because the same getter has to succeed once room is back.
  EXPECT_EQ(PostGetFragment(1), nullptr);
  EXPECT_EQ(PrintInit(), 0) << "start-up cannot go on without the fragments";
  // Only the second block is given back; the 45000 bytes stay allocated, so the load succeeds in
  // the space this one frees.
  AppHeapFree(rest);
  EXPECT_NE(PostGetFragment(5), nullptr) << "a later call loads them";
  EXPECT_EQ(PrintInit(), 1);
}

TEST_F(PostFragments, ACountedBufferCarriesItsLengthOverThePlaceholder) {
  CaptureDevice *dev;
  HDC dc = CaptureDC(&dev);
  ASSERT_NE(dc, (HDC)0);
  EXPECT_EQ(PostSendText(dc, PostGetFragment(4)), 0);
  // The first send has overwritten the "xx" in the kept copy with the count word. Sending the same
  // pointer again shows that the sender does not depend on finding "xx" there.
  EXPECT_EQ(PostSendText(dc, PostGetFragment(4)), 0) << "the count over the placeholder is not text";
  // A writable array, not a literal, because the send stores the count in the text's first two
  // bytes.
  char text[] = "xxsetscreen\r\n";
  EXPECT_EQ(PostSendText(dc, text), 0);
  EXPECT_EQ(PostSendf(dc, "xx/cropmarksize %d def  /cropgap %d def\r\n", 120, 30), 0);
  EXPECT_EQ(PostSendf(dc, PostGetFragment(1), PostGetFragment(30)), 0);
  // 40000 is beyond a signed 16-bit integer and would come out as -25536 if it were cut.
  EXPECT_EQ(PostSendf(dc, "xx%d %d drawregmark\r\n", 40000, -7), 0) << "ints are not cut to 16 bits";
  ASSERT_EQ(dev->sends.size(), 6u);
  EXPECT_EQ(dev->sends[0].text, dev->sends[1].text);
  // With the repeated restore compared and dropped, the five remaining sends line up with
  // expected[].
  dev->sends.erase(dev->sends.begin());
  const char *expected[] = {"restore\r\n\r\n", "setscreen\r\n", "/cropmarksize 120 def  /cropgap 30 def\r\n",
                            nullptr, "40000 -7 drawregmark\r\n"};
  for (size_t k = 0; k < 5; k++) {
    const CapturedSend &s = dev->sends[k];
    if (expected[k]) {
      EXPECT_EQ(s.text, expected[k]) << k;
    }
    EXPECT_EQ(s.count, (int)s.text.size()) << k;
    // The count word does not count itself, but the escape's input size does: "setscreen" with its
    // line end is 11 bytes, sent as 13.
    EXPECT_EQ(s.cbInput, s.count + 2) << k;
  }
  EXPECT_EQ(dev->sends[3].text.substr(0, 27), "/picstr width string def\r\n/");
  EXPECT_NE(dev->sends[3].text.find("{currentfile picstr readhexstring pop} image} def\r\n"), std::string::npos);
  // Fragment 1 is 179 long; the placeholder's 2 bytes are not counted, and the 13 letters of
  // "readhexstring" replace the 2 of "%s", which gives 188.
  EXPECT_EQ(dev->sends[3].count, 179 - 2 + 13 - 2);
  /* The formatted texts' blocks went back to the heap. */
  DWORD size, before, after;
  AppHeapGetInfo(&size, &before);
  EXPECT_EQ(PostSendf(dc, "xx%s\r\n", "showpage"), 0);
  AppHeapGetInfo(&size, &after);
  EXPECT_EQ(after, before);
  DeleteDC(dc);
}

TEST_F(PostFragments, ARefusedSendFailsAndACancelledOneIsCancelled) {
  const struct {
    int failAt, cancelAt;
    // A refusal (-17) concerns its own send only, so the next one can succeed. A cancel (-10)
    // lasts, since the abort flag stays set, and it wins when the same send is also refused.
    short first, second;
  } cases[] = {{0, 0, 0, 0}, {1, 0, -17, 0}, {2, 0, 0, -17}, {0, 1, -10, -10}, {1, 1, -10, -10}};
  for (const auto &c : cases) {
    // The cancelling cases leave the flag set, which would make the next case's first send answer
    // -10.
    PrintJob.abort = FALSE;
    CaptureDevice *dev;
    HDC dc = CaptureDC(&dev);
    dev->failAt = c.failAt;
    dev->cancelAt = c.cancelAt;
    char a[] = "xxgsave\r\n", b[] = "xxgrestore\r\n";
    EXPECT_EQ(PostSendText(dc, a), c.first) << c.failAt << " " << c.cancelAt;
    EXPECT_EQ(PostSendf(dc, b), c.second) << c.failAt << " " << c.cancelAt;
    DeleteDC(dc);
  }
  PrintJob.abort = FALSE;
  EXPECT_EQ(PostSendText((HDC)0, nullptr), -17) << "a missing fragment is a failed send";
}

// Values between -9 and -1 have a whole part of 0, which cannot carry the sign, so -5 must still
// give "-0.5". For -32768 the positive counterpart does not fit a short.
TEST_F(PostFragments, TenthsWriteTheSignOnce) {
  const struct {
    short tenths;
    const char *text;
  } cases[] = {{530, "53.0"},     {450, "45.0"}, {-455, "-45.5"},         {0, "0.0"},
               {-5, "-0.5"},      {9, "0.9"},    {32767, "3276.7"},       {-32768, "-3276.8"},
               {1333, "133.3"}};
  for (const auto &c : cases) {
    char out[16];
    // Filling the buffer with '#' makes the comparison depend on the terminating zero that
    // PostTenths writes, not on a byte that happened to be zero.
    memset(out, '#', sizeof out);
    PostTenths(c.tenths, out);
    EXPECT_STREQ(out, c.text) << c.tenths;
  }
}

/* The marks around a 900 x 600 image at (300, 300) laid out as the page
 * layout does at resolution R: crop marks 0.4 inch long, gap 0.1 inch,
 * registration marks 0.3 inch square. */
void MarksGeometry(LONG R) {
  PrintGeometryRec &p = PrintGeometry;
  p = PrintGeometryRec{};
  // Multiplying before dividing keeps the integer arithmetic from falling to 0. At 300 dpi this
  // gives 120, 30 and 90; at 2540 it gives 1016, 254 and 762.
  const LONG L = R * 40 / 100, gap = R * 10 / 100, g = R * 30 / 100;
  const RECT im{300, 300, 1200, 900};
  p.gap = gap;
  p.markLen = L;
  p.regSize = g;
  // The registration boxes start at the image's middle and are not centred on it: at 300 dpi the
  // left one spans 180 to 270 by 600 to 690, so its mark is centred at 225, 645.
  const int midX = (im.left + im.right) / 2, midY = (im.top + im.bottom) / 2;
  p.reg[PRINT_REG_LEFT] = RECT{(int)(im.left - g - gap), midY, (int)(im.left - gap), (int)(midY + g)};
  p.reg[PRINT_REG_RIGHT] = RECT{(int)(im.right + gap), midY, (int)(im.right + gap + g), (int)(midY + g)};
  p.reg[PRINT_REG_TOP] = RECT{midX, (int)(im.top - g - gap), (int)(midX + g), (int)(im.top - gap)};
  p.reg[PRINT_REG_BOTTOM] = RECT{midX, (int)(im.bottom + gap), (int)(midX + g), (int)(im.bottom + gap + g)};
  // Each crop box touches the image with one corner, and the mark is drawn from the opposite one.
  // The image does not scale with R, so at 2540 dpi that point is 300 - 1016 = -716.
  p.crop[PRINT_CROP_TL] = RECT{(int)(im.left - L), (int)(im.top - L), im.left, im.top};
  p.crop[PRINT_CROP_TR] = RECT{im.right, (int)(im.top - L), (int)(im.right + L), im.top};
  p.crop[PRINT_CROP_BR] = RECT{im.right, im.bottom, (int)(im.right + L), (int)(im.bottom + L)};
  p.crop[PRINT_CROP_BL] = RECT{(int)(im.left - L), im.bottom, im.left, (int)(im.bottom + L)};
}

TEST_F(PostFragments, MarksSizesCarryAPeriodInEveryLocale) {
  const struct {
    LONG res;
    const char *decimal;
    short negative;
    const char *sizes, *width, *crops[4], *regs[4];
  } cases[] = {
      {300, ".", 0, "/cropmarksize 120 def  /cropgap 30 def\r\n", "0 setgray 1.5 setlinewidth",
       {"1 1 180 180", "-1 1 1320 180", "-1 -1 1320 1020", "1 -1 180 1020"},
       {"225 645", "795 225", "1275 645", "795 975"}},
      {300, ",", 1, "/cropmarksize 120 def  /cropgap 30 def\r\n", "1 setgray 1.5 setlinewidth",
       {"1 1 180 180", "-1 1 1320 180", "-1 -1 1320 1020", "1 -1 180 1020"},
       {"225 645", "795 225", "1275 645", "795 975"}},
      {2540, ",", 0, "/cropmarksize 1016 def  /cropgap 254 def\r\n", "0 setgray 12.7 setlinewidth",
       {"1 1 -716 -716", "-1 1 2216 -716", "-1 -1 2216 1916", "1 -1 -716 1916"},
       {"-335 981", "1131 -335", "1835 981", "1131 1535"}},
      {2400, ".", 0, "/cropmarksize 960 def  /cropgap 240 def\r\n", "0 setgray 12.0 setlinewidth",
       {"1 1 -660 -660", "-1 1 2160 -660", "-1 -1 2160 1860", "1 -1 -660 1860"},
       {"-300 960", "1110 -300", "1800 960", "1110 1500"}},
  };
  // One text per case, in the same order. The mark is half its box, the outer radius half of that
  // and the inner 0.3 of it: a box of 90 gives 45.0, 22.5 and 13.5.
  const char *regSizes[] = {"/regmarksize 45.0 def  /outer_r 22.5 def  /inner_r 13.5 def\r\n",
                            "/regmarksize 45.0 def  /outer_r 22.5 def  /inner_r 13.5 def\r\n",
                            "/regmarksize 381.0 def  /outer_r 190.5 def  /inner_r 114.3 def\r\n",
                            "/regmarksize 360.0 def  /outer_r 180.0 def  /inner_r 108.0 def\r\n"};
  int k = 0;
  for (const auto &c : cases) {
    const char *which = regSizes[k++];
    // PostScript reads only a period as the decimal point, so a comma set in both the profile and
    // the loaded settings must not reach the numbers sent.
    WriteProfileString("intl", "sDecimal", c.decimal);
    std::strcpy(LocaleSettings.decimal, c.decimal);
    PrintFacts.resX = PrintFacts.resY = c.res;
    PrintLayout.negative = c.negative;
    MarksGeometry(c.res);
    CaptureDevice *dev;
    HDC dc = CaptureDC(&dev);
    ASSERT_EQ(PostSendMarks(dc), 0) << c.res;
    const auto &s = dev->sends;
    // The order is fixed: crop sizes, crop procedure, four crop marks, registration sizes,
    // registration procedure, four registration marks. The sizes and procedures have to precede
    // the marks that use them.
    ASSERT_EQ(s.size(), 12u) << c.res;
    EXPECT_EQ(s[0].text, c.sizes) << c.res;
    EXPECT_EQ(s[1].text.rfind("/drawcropmark {gsave translate scale\r\n", 0), 0u) << c.res;
    // The line width is the resolution / 200, written in tenths: 1.5 at 300 dpi, 12.7 at 2540 and
    // 12.0 at 2400.
    EXPECT_NE(s[1].text.find(std::string("\r\n") + c.width + " 0 setlinecap\r\n"), std::string::npos)
        << s[1].text;
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(s[2 + i].text, std::string(c.crops[i]) + " drawcropmark\r\n") << c.res << " " << i;
    EXPECT_EQ(s[6].text, which) << c.res;
    EXPECT_NE(s[7].text.find(std::string("\r\n") + c.width + " 0 setlinecap\r\n"), std::string::npos)
        << s[7].text;
    EXPECT_NE(s[7].text.find(c.negative ? "\r\n0 setgray inner_r neg" : "\r\n1 setgray inner_r neg"),
              std::string::npos)
        << "the small cross is the opposite of the marks";
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(s[8 + i].text, std::string(c.regs[i]) + " drawregmark\r\n") << c.res << " " << i;
    // A '%' left in a text would be an unfilled conversion, and PostScript would take the rest of
    // that line as a comment.
    for (const auto &t : s)
      EXPECT_EQ(t.text.find('%'), std::string::npos) << t.text;
    DeleteDC(dc);
  }
}

TEST_F(PostFragments, MarksStopAtTheFirstRefusedSend) {
  PrintFacts.resX = 300;
  MarksGeometry(300);
  // The refusals fall on the crop sizes, the crop procedure, the second crop mark, the
  // registration sizes and the very last mark, so both halves of the sequence are stopped.
  for (int failAt : {1, 2, 4, 7, 12}) {
    CaptureDevice *dev;
    HDC dc = CaptureDC(&dev);
    dev->failAt = failAt;
    EXPECT_EQ(PostSendMarks(dc), -17) << failAt;
    // The device also records the send it refuses, so a total equal to failAt means that nothing
    // followed it.
    EXPECT_EQ((int)dev->sends.size(), failAt);
    DeleteDC(dc);
  }
}

} // namespace

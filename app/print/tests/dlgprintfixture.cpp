/* The Print dialog tests' fixture: a printer chosen from WIN.INI and
 * detected, the page-title buffer made, and images with pixels of the
 * test's own. */
#include "dlgprintfixture.h"

#include "docrows.h"
#include "inisettings.h"

void PrintDialogTest::SetUp() {
  ViewFrameTest::SetUp();
  /* The title buffer of an earlier test went with its heap. */
  PrintPageTitle = nullptr;
  // Runs after the stale pointer is cleared and gives each test a fresh title buffer and the
  // default layout.
  ASSERT_EQ(PrintInit(), 1);
  UseTestPrinter(300);
  // Makes the next dialog count as a first opening. A test that opens it twice sees the second as
  // a later one.
  PrintDlgOpened = FALSE;
  PrintPreviewData.shown = TRUE;
}

void PrintDialogTest::UseTestPrinter(int dpi) {
  char text[16];
  wsprintf(text, "%d", dpi);
  WriteProfileString("windows", "device", "Test Printer,LVTEST,FILE:");
  WriteProfileString("devices", "Test Printer", "LVTEST,FILE:");
  WriteProfileString("LvTest Test Printer", "Resolutions", text);
  WriteProfileString("LvTest Test Printer", "RasterCaps", "0x2201");
  // A null key removes the whole section, so no settings kept for this printer carry over into the
  // detection.
  WriteProfileString("Test Printer,FILE:", nullptr, nullptr);
  IniReadDefaultPrinter();
  if (PrintFacts.devMode)
    GlobalFree(PrintFacts.devMode);
  // Zeroed at once after the release, because TearDown and a second UseTestPrinter would otherwise
  // free the same handle again.
  PrintFacts.devMode = 0;
}

void PrintDialogTest::TearDown() {
  if (PrintFacts.devMode)
    GlobalFree(PrintFacts.devMode);
  PrintFacts.devMode = 0;
  // The documents are closed while the base fixture is still up, and therefore before its TearDown
  // runs.
  for (short doc : extraDocs_)
    DocClose(doc);
  extraDocs_.clear();
  ViewFrameTest::TearDown();
}

short PrintDialogTest::MakeImage(short type, short width, short height, float dpi,
                                 const std::function<void(int, int, BYTE *)> &pixel) {
  short doc = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, 0, dpi, dpi, 0, type);
  EXPECT_GT(doc, 0);
  if (doc < 1)
    return doc;
  // Noted before the pixels are written, so TearDown closes the document even when the test stops
  // early.
  extraDocs_.push_back(doc);
  if (!pixel)
    return doc;
  short buffer = DocGetAttr(doc, 16);
  ROWCURSOR c;
  EXPECT_EQ(BufOpenRows(buffer, 0, BUF_WRITEONLY | (type == DOC_BW ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
  // This must agree with how the rows are opened: a one-bit image is widened to a byte a pixel, so
  // it counts as 1 here like gray and indexed ones.
  short bytes = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
  for (int y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < width && row; x++)
      pixel(x, y, row + x * bytes);
  }
  BufCloseRows(&c);
  return doc;
}

HWND PrintDialogTest::OpenImage(short type, short width, short height, float dpi, const char *title,
                                const std::function<void(int, int, BYTE *)> &pixel) {
  short doc = MakeImage(type, width, height, dpi, pixel);
  HWND view = OpenDoc(doc, title);
  /* The document goes with its view. */
  extraDocs_.pop_back();
  SetWindowText(view, title);
  return view;
}

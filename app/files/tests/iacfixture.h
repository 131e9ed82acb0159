/* The views' frame of the open tests with a frame window of its own that
 * takes partner commands and companion answers as the program's frame
 * does, a stand-in companion window (class and title "ScanWin") that
 * records what it is posted, and helpers for blocks, documents and
 * netpbm references. */
#pragma once

#include "openfixture.h"

#include "iac.h"

#include "color.h"
#include "doc.h"
#include "docrows.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct PostedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<PostedMessage> &CompanionInbox() {
  static std::vector<PostedMessage> v;
  return v;
}

inline LRESULT CALLBACK IacTestCompanionProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == IAC_MSG_IMPORT || m == IAC_MSG_EXPORT || m == WM_CLOSE) {
    CompanionInbox().push_back(PostedMessage{m, w, l});
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

inline LRESULT CALLBACK IacTestFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_COMMAND: {
    LRESULT r = 0;
    if (IacDispatchCommand(h, w, l, &r))
      return r;
    return 0;
  }
  case IAC_MSG_DONE:
  case IAC_MSG_FAILED:
  case IAC_MSG_CANCELLED:
    IacOnCompanionMessage(m, w, l);
    return 0;
  default:
    return DefWindowProc(h, m, w, l);
  }
}

class IacTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = IacTestFrameProc;
      wc.lpszClassName = "IacTestFrame";
      RegisterClass(&wc);
      wc.lpfnWndProc = IacTestCompanionProc;
      wc.lpszClassName = "ScanWin";
      RegisterClass(&wc);
      registered = true;
    }
    frame_ = CreateWindow("IacTestFrame", "Lumivex", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0);
    AppFrameWindow = frame_;
    UsePrivate("[UI]\r\n");
    CompanionInbox().clear();
    CompanionBusy = FALSE;
    IacCompanionWindow = 0;
    FileTitleCounter = 0;
    lvt::TakeBeeps();
  }
  void TearDown() override {
    if (companion_ && IsWindow(companion_))
      DestroyWindow(companion_);
    CompanionBusy = FALSE;
    IacPartnerFreeBuffers();
    IacCompanionWindow = 0;
    AppFrameWindow = main_;
    DestroyWindow(frame_);
    OpenViewTest::TearDown();
  }

  /* The stand-in companion: its program file in the program directory and
   * its window. */
  void MakeCompanion() {
    Put(progDir_ + "/SCAN.EXE", "MZ");
    companion_ = CreateWindow("ScanWin", "ScanWin", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_NE(companion_, 0);
  }
  void Entry(const char *section, const char *key, const char *value) {
    WritePrivateProfileString(section, key, value, IniPaths.privateIni);
  }

  LRESULT Send(WORD id, LPARAM lParam) { return SendMessage(frame_, WM_COMMAND, id, lParam); }
  /* Closes the active view without questions. */
  static void CloseActive() {
    ViewWnd.closingAll = TRUE;
    SendMessage(ViewActiveWindow(), WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
  }

  static HGLOBAL Block(DWORD bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }
  static void Put16(HGLOBAL h, int at, WORD v) {
    BYTE *p = (BYTE *)GlobalLock(h);
    IacPutWord(p, at, v);
    GlobalUnlock(h);
  }
  static WORD Get16(HGLOBAL h, int at) {
    const BYTE *p = (const BYTE *)GlobalLock(h);
    WORD v = IacGetWord(p, at);
    GlobalUnlock(h);
    return v;
  }
  /* A create-buffer request (freed by the program). */
  static HGLOBAL CreateRequest(WORD bits, WORD width, WORD height) {
    HGLOBAL h = Block(8);
    Put16(h, 0, 1);
    Put16(h, 2, bits);
    Put16(h, 4, width);
    Put16(h, 6, height);
    return h;
  }
  static HGLOBAL DocRequest(WORD type, WORD xRes = 150, WORD yRes = 75) {
    HGLOBAL h = Block(10);
    Put16(h, 0, 1);
    Put16(h, 2, xRes);
    Put16(h, 4, yRes);
    Put16(h, 6, type);
    return h;
  }

  /* A buffer made through 4362, row y byte x = (x + 5 y) % 256. */
  short PartnerBuffer(WORD bits, WORD width, WORD height) {
    short id = (short)Send(4362, MAKELONG(CreateRequest(bits, width, height), 0));
    EXPECT_GT(id, 0);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
    size_t bytes = ((size_t)bits * width + 7) / 8;
    for (int y = 0; y < height; y++) {
      LPBYTE row = BufNextRow(&c);
      for (size_t x = 0; x < bytes; x++)
        row[x] = (BYTE)((x + 5 * y) % 256);
    }
    BufCloseRows(&c);
    return id;
  }

  /* A document of type in a view; pixel byte (x, y) is (x + 3 y) % 256. */
  HWND MakeView(short type, short width, short height) {
    DocCurrent = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, 0, 96.0f, 48.0f, 0, type);
    EXPECT_GT(DocCurrent, 0);
    FillRows(DocGetAttr(DocCurrent, 16), 3);
    HWND view = ViewCreateForDoc("test.tif");
    EXPECT_TRUE(IsWindow(view));
    return view;
  }
  static void FillRows(short buffer, int step) {
    ROWCURSOR c;
    BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c);
    size_t bytes = ((size_t)BufGetInfo(buffer, 0) * BufGetInfo(buffer, 1) + 7) / 8;
    for (int y = 0; y < BufGetInfo(buffer, 2); y++) {
      LPBYTE row = BufNextRow(&c);
      for (size_t x = 0; x < bytes; x++)
        row[x] = (BYTE)((x + step * y) % 256);
    }
    BufCloseRows(&c);
  }
  /* Every row's pixel bytes of a buffer, without padding. */
  static std::vector<BYTE> Rows(short buffer) {
    std::vector<BYTE> out;
    size_t bytes = ((size_t)BufGetInfo(buffer, 0) * BufGetInfo(buffer, 1) + 7) / 8;
    ROWCURSOR c;
    if (BufOpenRows(buffer, 0, BUF_READ, -1, &c) != 1)
      return out;
    for (int y = 0; y < BufGetInfo(buffer, 2); y++) {
      LPBYTE row = BufNextRow(&c);
      out.insert(out.end(), row, row + bytes);
    }
    BufCloseRows(&c);
    return out;
  }
  static short ActiveDoc() {
    HWND view = ViewActiveWindow();
    return view ? ViewGetDocId(view) : 0;
  }

  /* The pixel bytes of a binary netpbm file (PBM with 1 white, as the
   * program holds bits). */
  static std::vector<BYTE> PnmPixels(const std::string &path, int *w = nullptr, int *h = nullptr) {
    std::string d = Bytes(path);
    char kind = d.size() > 1 ? d[1] : 0;
    int width = 0, height = 0, maxval = 1, n = 0;
    size_t at = 0;
    if (kind == '4')
      std::sscanf(d.c_str(), "P4 %d %d%n", &width, &height, &n);
    else
      std::sscanf(d.c_str(), "P%*c %d %d %d%n", &width, &height, &maxval, &n);
    at = (size_t)n + 1;
    if (w)
      *w = width;
    if (h)
      *h = height;
    std::vector<BYTE> v(d.begin() + (long)at, d.end());
    if (kind == '4')
      for (BYTE &b : v)
        b = (BYTE)~b;
    return v;
  }
  static int Run(const std::string &cmd) { return std::system(cmd.c_str()); }

  HWND frame_ = 0, companion_ = 0;
};

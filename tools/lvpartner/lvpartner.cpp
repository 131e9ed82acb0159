/* lvpartner: a companion and partner program for the tests. Its window
 * (class and title "LvPartner") takes the editor's import request 1534
 * and export request 1524 and does what LVPARTNR.INI in the Windows
 * directory orders:
 *
 *   [Import] Mode=buffers   makes a buffer (4362), writes Source's rows
 *                           through a cursor (4363, 4365, 4364) under a
 *                           progress meter, answers 1614 with the ids
 *            Mode=document  the same, then 4367 itself and 1614 with 0
 *            Mode=process   the same, then 4370 with Params (18 numbers as
 *                           a batch list's), 4367 of the result, 1614 0
 *            Mode=preview   shows Source through 4357, 4359 and 4358
 *            Mode=fail / cancel / silent
 *                           1613 with 1, 1623, or ends without answering
 *            Hold=MS        stops halfway for MS (a timer) before going on
 *   [Export] Out=FILE       writes what 1524 gave as a netpbm file;
 *            Hostile=1      first sends requests the editor must refuse
 *   [Preview] Source=FILE   the image the preview mode shows
 *
 * Every request and its reply goes to LVPARTNR.LOG beside the INI file. */
#include "lvpnm.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum : UINT { MSG_EXPORT = 1524, MSG_IMPORT = 1534, MSG_FAILED = 1613, MSG_DONE = 1614, MSG_CANCELLED = 1623 };
enum : WORD {
  CMD_PROGRESS = 4347, CMD_STEP = 4348, CMD_END = 4349, CMD_CLOSE = 4350, CMD_FREE = 4353,
  CMD_INFO = 4356, CMD_PREVIEW = 4357, CMD_PREVIEWEND = 4358, CMD_PREVIEWROW = 4359, CMD_TITLE = 4360,
  CMD_INIPATH = 4361, CMD_CREATE = 4362, CMD_OPEN = 4363, CMD_CLOSEROWS = 4364, CMD_NEXT = 4365,
  CMD_SEEK = 4366, CMD_NEWDOC = 4367, CMD_ROWTABLE = 4368, CMD_PROCESS = 4370
};
constexpr UINT kHoldTimer = 1;
constexpr char kName[] = "LvPartner";

/* One row for the editor's preview, as the editor reads it. */
struct PreviewRow {
  // The fields and their order are a layout shared with the editor, so they cannot be changed on
  // this side alone.
  short row;
  const BYTE *bits;
  WORD freeAfter;
};

HINSTANCE gInst;
HWND gMain, gFrame;
std::string gDir; /* the Windows directory */
PnmImage gImage;
short gBuffer;
// The count outlives a call of WriteRows, so the second half of an import can start where the
// first stopped, even after a hold.
int gRowsDone;
// Nonzero while a preview is open; OnTimer tells by it which kind of import was held.
HWND gPreview;

std::string Ini(const char *section, const char *key) {
  // A missing file, section or key gives an empty string, and values are cut at 259 characters.
  char v[260] = "";
  GetPrivateProfileString(section, key, "", v, sizeof v, (gDir + "\\LVPARTNR.INI").c_str());
  return v;
}

void Log(const std::string &text) {
  std::string path = gDir + "\\LVPARTNR.LOG";
  OFSTRUCT of;
  // The existing log is tried first because OF_CREATE would empty it; the file is created only
  // when it cannot be opened.
  HFILE f = OpenFile(path.c_str(), &of, OF_WRITE);
  if (f == HFILE_ERROR)
    f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return;
  // Origin 2 is the end of the file, so each line is appended.
  _llseek(f, 0, 2);
  _lwrite(f, text.c_str(), (UINT)text.size());
  _lwrite(f, "\r\n", 2);
  _lclose(f);
}

/* A request to the frame, logged with its reply. */
LRESULT Ask(WORD id, LPARAM lParam, const char *what = "") {
  // SendMessage returns only when the frame has handled the request, so memory passed with it need
  // last no longer than the call unless the frame keeps it.
  LRESULT r = SendMessage(gFrame, WM_COMMAND, id, lParam);
  char line[160];
  std::snprintf(line, sizeof line, "%u %u %u -> %lu %s", id, LOWORD(lParam), HIWORD(lParam), (unsigned long)r, what);
  Log(line);
  return r;
}

void Post(UINT message, WPARAM wParam, WORD block) {
  char line[80];
  std::snprintf(line, sizeof line, "post %u %u", message, wParam);
  Log(line);
  // The answer is posted, so this does not wait for the frame to act on it. The low word of lParam
  // names the window that answers.
  PostMessage(gFrame, message, wParam, MAKELONG(gMain, block));
}

HGLOBAL Block(DWORD bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

// The offset counts bytes and the low byte goes first: 0x1234 at 2 puts 0x34 at 2 and 0x12 at 3.
// The block must reach at least two bytes past the offset.
void PutWord(HGLOBAL h, int at, WORD v) {
  BYTE *p = (BYTE *)GlobalLock(h);
  p[at] = (BYTE)v;
  p[at + 1] = (BYTE)(v >> 8);
  GlobalUnlock(h);
}

HGLOBAL Text(const char *text) {
  HGLOBAL h = Block((DWORD)std::strlen(text) + 1);
  std::strcpy((char *)GlobalLock(h), text);
  GlobalUnlock(h);
  return h;
}

// Each depth other than 24 and 8 falls to type 4, so 1-bit images end there.
short TypeOf(int bits) { return bits == 24 ? 1 : bits == 8 ? 2 : 4; }

/* 4362 for the image; its id or 0. */
short MakeBuffer(void) {
  HGLOBAL request = Block(8);
  PutWord(request, 0, 1);
  PutWord(request, 2, (WORD)gImage.bits);
  PutWord(request, 4, (WORD)gImage.width);
  PutWord(request, 6, (WORD)gImage.height);
  return (short)Ask(CMD_CREATE, MAKELONG(request, 0), "create");
}

/* Rows from gRowsDone up to last through a cursor, under the meter. */
void WriteRows(int last) {
  // The cursor opens at the first row not yet written. With 47 rows the first call, up to 47 / 2 =
  // 23, writes rows 0 to 22 and the second opens at 23 and writes up to 46.
  LRESULT cursor = Ask(CMD_OPEN, MAKELONG(gBuffer, gRowsDone), "open");
  if (!cursor)
    return;
  const size_t bytes = gImage.RowBytes();
  for (; gRowsDone < last; gRowsDone++) {
    // Row and step requests bypass Ask, which would put a log line or two in for each row.
    BYTE *row = (BYTE *)SendMessage(gFrame, WM_COMMAND, CMD_NEXT, MAKELONG(cursor, 0));
    // A refused row ends the loop but not the function, so the cursor is still closed below.
    if (!row)
      break;
    std::memcpy(row, gImage.rows.data() + bytes * (size_t)gRowsDone, bytes);
    // The step is the number of rows done, counted from 1, so the last one equals the height given
    // when the meter was opened.
    SendMessage(gFrame, WM_COMMAND, CMD_STEP, MAKELONG(0, gRowsDone + 1));
  }
  Ask(CMD_CLOSEROWS, MAKELONG(cursor, 0), "close");
}

HGLOBAL NewDocRequest(void) {
  HGLOBAL request = Block(10);
  PutWord(request, 0, 1);
  PutWord(request, 2, 72);
  PutWord(request, 4, 72);
  PutWord(request, 6, (WORD)TypeOf(gImage.bits));
  return request;
}

/* The 72-byte processing block from 18 numbers. */
HGLOBAL ParamsBlock(const std::string &text) {
  HGLOBAL h = Block(72);
  // Numbers the text leaves out stay 0: "0 1" sets only the second one.
  long v[18] = {};
  std::sscanf(text.c_str(), "%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &v[0], &v[1],
              &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
              &v[16], &v[17]);
  BYTE *p = (BYTE *)GlobalLock(h);
  auto word = [p](int at, long x) {
    p[at] = (BYTE)x;
    p[at + 1] = (BYTE)(x >> 8);
  };
  // The layout in bytes: fixed words at 0 and 2, seven words from 6, six single bytes from 20,
  // three words from 26 and two four-byte numbers from 32, low byte first. Bytes 4 and 5 and those
  // from 40 on keep the zeros of the fresh block.
  word(0, 1);
  word(2, 1);
  for (int i = 0; i < 7; i++)
    word(6 + 2 * i, v[i]);
  for (int i = 0; i < 6; i++)
    p[20 + i] = (BYTE)v[7 + i];
  for (int i = 0; i < 3; i++)
    word(26 + 2 * i, v[13 + i]);
  for (int i = 0; i < 2; i++)
    for (int b = 0; b < 4; b++)
      p[32 + 4 * i + b] = (BYTE)(v[16 + i] >> (8 * b));
  GlobalUnlock(h);
  return h;
}

/* The result block of buffers mode: a description and the buffer ids. */
HGLOBAL ResultBlock(void) {
  HGLOBAL desc = Block(198);
  PutWord(desc, 0, 72);
  PutWord(desc, 2, 72);
  short type = TypeOf(gImage.bits);
  // The two type words differ for a 1-bit image, with 3 at offset 130 and 4 at 152; for the other
  // types they are equal.
  PutWord(desc, 130, (WORD)(type == 4 ? 3 : type));
  PutWord(desc, 152, (WORD)type);
  HGLOBAL x = Block(56);
  // The outer block carries the handle of the description, and neither is freed here; the outer
  // handle leaves in the wParam of the 1614 message.
  PutWord(x, 0, (WORD)desc);
  PutWord(x, 2, (WORD)gBuffer);
  PutWord(x, 4, 0xFFFF);
  PutWord(x, 6, 0xFFFF);
  return x;
}

void FinishImport(void) {
  // The meter is closed before the result is handed over, in each mode that gets here.
  Ask(CMD_END, 0, "end meter");
  std::string mode = Ini("Import", "Mode");
  if (mode == "buffers") {
    Post(MSG_DONE, (WPARAM)ResultBlock(), 0);
    return;
  }
  short buffer = gBuffer;
  if (mode == "process") {
    HGLOBAL params = ParamsBlock(Ini("Import", "Params"));
    // The reply replaces the buffer id, so the document below is made from the processed image.
    // Modes other than buffers and process keep gBuffer.
    buffer = (short)Ask(CMD_PROCESS, MAKELONG(gBuffer, params), "process");
  }
  Ask(CMD_NEWDOC, MAKELONG(buffer, NewDocRequest()), "new document");
  Post(MSG_DONE, 0, 0);
}

void ShowPreview(void) {
  if (!PnmRead(Ini("Preview", "Source"), &gImage)) {
    Log("no preview source");
    Post(MSG_CANCELLED, 0, 0);
    return;
  }
  // The description lives on the stack and goes by pointer, which works because Ask waits for the
  // reply.
  BYTE info[184] = {};
  auto word = [&info](int at, int v) {
    info[at] = (BYTE)v;
    info[at + 1] = (BYTE)(v >> 8);
  };
  word(0, gImage.bits);
  word(2, gImage.width);
  word(4, gImage.height);
  word(6, 1);
  word(20, (int)gImage.RowBytes());
  word(176, TypeOf(gImage.bits));
  gPreview = (HWND)Ask(CMD_PREVIEW, (LPARAM)info, "preview");
  if (!gPreview)
    return;
  for (int y = 0; y < gImage.height; y++) {
    HGLOBAL h = Block(sizeof(PreviewRow));
    PreviewRow *r = (PreviewRow *)GlobalLock(h);
    r->row = (short)y;
    // The row is passed as a pointer into gImage, not as a copy, so gImage must not be changed
    // while the frame still reads from it.
    r->bits = gImage.rows.data() + gImage.RowBytes() * (size_t)y;
    r->freeAfter = 1;
    GlobalUnlock(h);
    SendMessage(gFrame, WM_COMMAND, CMD_PREVIEWROW, MAKELONG(gPreview, h));
  }
  Log("rows shown");
}

void EndPreview(void) {
  // The window handle is needed for this request, so gPreview is cleared only afterwards. A
  // preview brings no image and therefore ends with the cancelled message.
  Ask(CMD_PREVIEWEND, MAKELONG(gPreview, 0), "preview end");
  gPreview = 0;
  Post(MSG_CANCELLED, 0, 0);
}

/* Holds for the INI's time when it names one; TRUE when it does. */
BOOL Hold(void) {
  // A missing or non-numeric value reads as 0 and means no hold.
  int ms = std::atoi(Ini("Import", "Hold").c_str());
  if (ms <= 0)
    return FALSE;
  Log("hold");
  SetTimer(gMain, kHoldTimer, (UINT)ms, nullptr);
  return TRUE;
}

void OnTimer(void) {
  // A Windows timer repeats until it is killed, and a second tick would finish the same import
  // again.
  KillTimer(gMain, kHoldTimer);
  if (gPreview) {
    EndPreview();
    return;
  }
  WriteRows(gImage.height);
  FinishImport();
}

void OnImport(WPARAM code, LPARAM lParam) {
  gFrame = (HWND)LOWORD(lParam);
  if (HGLOBAL block = (HGLOBAL)HIWORD(lParam)) {
    const BYTE *p = (const BYTE *)GlobalLock(block);
    char line[80];
    std::snprintf(line, sizeof line, "import %c colour %u %u %u", (char)code, p[0], p[1], p[2]);
    Log(line);
    GlobalUnlock(block);
    // The block that came with the request is freed here once its bytes are logged.
    GlobalFree(block);
  }
  std::string mode = Ini("Import", "Mode");
  if (mode == "fail")
    return Post(MSG_FAILED, 1, 0);
  if (mode == "cancel")
    return Post(MSG_CANCELLED, 0, 0);
  if (mode == "silent") {
    Log("silent end");
    // Destroying the main window ends the message loop through WM_DESTROY, and the frame is sent
    // no answer.
    DestroyWindow(gMain);
    return;
  }
  if (mode == "preview") {
    ShowPreview();
    // With a hold the preview stays open and OnTimer ends it; otherwise it closes at once.
    if (gPreview && !Hold())
      EndPreview();
    return;
  }
  if (!PnmRead(Ini("Import", "Source"), &gImage)) {
    Log("no source");
    return Post(MSG_FAILED, 1, 0);
  }
  Ask(CMD_PROGRESS, MAKELONG(Text(" Importing..."), gImage.height), "meter");
  gBuffer = MakeBuffer();
  gRowsDone = 0;
  if (gBuffer <= 0)
    return Post(MSG_FAILED, 1, 0);
  // Writing is split at half the height so that a hold falls in the middle, with the cursor closed
  // and the meter still open. OnTimer then does the two steps that follow the hold here.
  WriteRows(gImage.height / 2);
  if (Hold())
    return;
  WriteRows(gImage.height);
  FinishImport();
}

/* Requests the editor must refuse, each logged with its reply. */
void Hostile(short image) {
  // These run before the regular export of the same buffer, which then reads it again with its own
  // info and row requests.
  Ask(CMD_NEXT, MAKELONG(1, 0), "cursor never issued");
  Ask(CMD_CLOSEROWS, MAKELONG(0x4C03, 0), "cursor never issued");
  Ask(CMD_SEEK, MAKELONG(77, 0), "cursor never issued");
  Ask(CMD_ROWTABLE, MAKELONG(image, 0x4C00), "cursor never issued");
  Ask(CMD_FREE, MAKELONG(image, 0), "the document's buffer");
  Ask(CMD_NEWDOC, MAKELONG(image, NewDocRequest()), "the document's buffer");
  Ask(CMD_PROCESS, MAKELONG(image, ParamsBlock("0 1")), "the document's buffer freed");
  HGLOBAL small = Block(16);
  Ask(CMD_INFO, MAKELONG(image, small), "a block of 16 bytes");
  GlobalFree(small);
  Ask(CMD_CLOSE, MAKELONG(0, gFrame), "close the frame");
  Ask(CMD_TITLE, MAKELONG(gMain, Text("Retitled")), "another program's window");
  char title[40] = "";
  // The title is read back so that the log shows whether the request before it took effect.
  GetWindowText(gMain, title, sizeof title);
  Log(std::string("own title ") + title);
  HWND other = CreateWindow(kName, "Other", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, gInst, nullptr);
  PostMessage(gFrame, MSG_CANCELLED, 0, MAKELONG(other, other));
  Log("post 1623 from another window");
  // This window has the same class, so MainProc sees its WM_DESTROY too; the check against gMain
  // there keeps the program running.
  DestroyWindow(other);
  Log(IsWindow(gFrame) ? "frame still there" : "frame gone");
}

void OnExport(WPARAM code, LPARAM lParam) {
  gFrame = (HWND)LOWORD(lParam);
  short image = (short)HIWORD(lParam);
  char line[80];
  std::snprintf(line, sizeof line, "export %c buffer %d", (char)code, image);
  Log(line);
  if (Ini("Export", "Hostile") == "1")
    Hostile(image);
  HGLOBAL info = Block(184);
  PnmImage out;
  if (Ask(CMD_INFO, MAKELONG(image, info), "info")) {
    const WORD *w = (const WORD *)GlobalLock(info);
    out.bits = w[0];
    out.width = w[1];
    out.height = w[2];
    GlobalUnlock(info);
  }
  // The info block stays this program's own and is freed whether or not the request was answered.
  GlobalFree(info);
  LRESULT cursor = out.bits ? Ask(CMD_OPEN, MAKELONG(image, 0), "open") : 0;
  // Only depths of 1, 8 and 24 are written; with another depth the cursor is still closed and the
  // export still reported as done.
  if (cursor && (out.bits == 1 || out.bits == 8 || out.bits == 24)) {
    out.rows.resize(out.RowBytes() * (size_t)out.height);
    // A row the frame does not give keeps the zeros that resize filled in.
    for (int y = 0; y < out.height; y++)
      if (const BYTE *row = (const BYTE *)SendMessage(gFrame, WM_COMMAND, CMD_NEXT, MAKELONG(cursor, 0)))
        std::memcpy(out.rows.data() + out.RowBytes() * (size_t)y, row, out.RowBytes());
    Log(PnmWrite(Ini("Export", "Out"), out) ? "written" : "not written");
  }
  if (cursor)
    Ask(CMD_CLOSEROWS, MAKELONG(cursor, 0), "close");
  Post(MSG_DONE, 0, 0);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case MSG_IMPORT:
    OnImport(wParam, lParam);
    return 0;
  case MSG_EXPORT:
    OnExport(wParam, lParam);
    return 0;
  case WM_TIMER:
    OnTimer();
    return 0;
  case WM_DESTROY:
    if (hwnd == gMain) {
      Log("end");
      PostQuitMessage(0);
    }
    return 0;
  default:
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

} // namespace

int PASCAL WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  char dir[260];
  gInst = inst;
  GetWindowsDirectory(dir, sizeof dir);
  // Both Log and Ini build their paths from gDir, so it is set before the window exists and can
  // receive a request.
  gDir = dir;
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = inst;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kName;
  RegisterClass(&wc);
  gMain = CreateWindow(kName, kName, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 700, 520, 240, 120, 0, 0, inst, nullptr);
  if (!gMain)
    return 1;
  Log("start");
  ShowWindow(gMain, show);
  UpdateWindow(gMain);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

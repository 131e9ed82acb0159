/* TESTFX.EFF, the add-on effect library of the tests: PI_QueryMenu answers
 * a kind-0 marker that puts the commands into the current popup, the popup
 * "Test Effects" and 25 commands "Effect 25" down to "Effect 01", each
 * with its number as ordinal. Odd commands write the inverse of the source
 * into the output (through the frame's partner row commands) and answer 1;
 * even ones touch nothing and answer 0. */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum : WORD { CMD_BUFFERINFO = 4356, CMD_OPENROWS = 4363, CMD_CLOSEROWS = 4364, CMD_NEXTROW = 4365 };
constexpr int kCommands = 25;
constexpr DWORD kEntryBytes = 36, kFirst = 6, kInfoBytes = 184;

void PutWord(BYTE *p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}

void PutEntry(BYTE *block, int i, WORD kind, const char *text, WORD ordinal) {
  BYTE *e = block + kFirst + (DWORD)i * kEntryBytes;
  PutWord(e, kind);
  std::strncpy((char *)e + 2, text, 31);
  PutWord(e + 34, ordinal);
}

/* The row length of a buffer from its public header. */
int RowBytes(HWND frame, short buffer) {
  HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoBytes);
  if (!info)
    return 0;
  int bytes = 0;
  if (SendMessage(frame, WM_COMMAND, CMD_BUFFERINFO, MAKELONG(buffer, info))) {
    const WORD *w = (const WORD *)GlobalLock(info);
    bytes = ((int)w[0] * w[1] + 7) / 8;
    GlobalUnlock(info);
  }
  GlobalFree(info);
  return bytes;
}

short Invert(HWND frame, short output, short source) {
  int bytes = RowBytes(frame, source);
  LRESULT in = SendMessage(frame, WM_COMMAND, CMD_OPENROWS, MAKELONG(source, 0));
  LRESULT out = SendMessage(frame, WM_COMMAND, CMD_OPENROWS, MAKELONG(output, 0));
  if (in && out && bytes > 0)
    for (;;) {
      const BYTE *s = (const BYTE *)SendMessage(frame, WM_COMMAND, CMD_NEXTROW, in);
      BYTE *o = (BYTE *)SendMessage(frame, WM_COMMAND, CMD_NEXTROW, out);
      if (!s || !o)
        break;
      for (int i = 0; i < bytes; i++)
        o[i] = (BYTE)~s[i];
    }
  if (in)
    SendMessage(frame, WM_COMMAND, CMD_CLOSEROWS, in);
  if (out)
    SendMessage(frame, WM_COMMAND, CMD_CLOSEROWS, out);
  return 1;
}

short Run(int n, HWND frame, short output, short source) { return n % 2 ? Invert(frame, output, source) : 0; }

} // namespace

extern "C" {

HGLOBAL WINAPI PI_QUERYMENU(HWND) {
  const int entries = 2 + kCommands;
  DWORD size = kFirst + entries * kEntryBytes;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE *block = h ? (BYTE *)GlobalLock(h) : nullptr;
  if (!block)
    return h;
  PutWord(block + 4, (WORD)entries);
  for (int i = 0; i < entries; i++) {
    if (i == 0) {
      PutEntry(block, i, 0, "", 0x0300);
    } else if (i == 1) {
      PutEntry(block, i, 1, "Test Effects", 0);
    } else {
      int n = kCommands - (i - 2);
      char text[16];
      std::snprintf(text, sizeof text, "Effect %02d", n);
      PutEntry(block, i, 1, text, (WORD)n);
    }
  }
  GlobalUnlock(h);
  return h;
}

#define FX(n)                                                                                                         \
  short WINAPI FX##n(HWND frame, short, short output, short source, DWORD, DWORD) {                                  \
    return Run(std::atoi(#n), frame, output, source);                                                               \
  }
FX(01) FX(02) FX(03) FX(04) FX(05) FX(06) FX(07) FX(08) FX(09) FX(10) FX(11) FX(12) FX(13)
FX(14) FX(15) FX(16) FX(17) FX(18) FX(19) FX(20) FX(21) FX(22) FX(23) FX(24) FX(25)

} // extern "C"

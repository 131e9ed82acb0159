/* The script's screens: DISPLAY lays text out into runs with word wrap,
 * paragraph styles, bullets, fonts, colours and inline style codes around
 * the pictures; SELECT chooses font and style; PUT places pictures (DIB
 * files, their first two words scrambled) in nine slots, each file's
 * header, colour table and size checked against the file; NOTIFY and
 * CLEAR. */
#include "insint.h"
#include "insscramble.h"

#include <cstdio>
#include <cstring>

namespace {

// ErrReport always returns 0, so "return Fail(id)" both reports the error and fails the statement.
int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

struct Face {
  const char *name;
  BYTE family;
};
// The index in this table is what Ins.fontFace and InsRun.face hold, so the order matters:
// InsMakeFont gives entry 0 the symbol character set and falls back to entry 1, and InsScreenInit
// starts with entry 4.
const Face kFaces[] = {{"Symbol", FF_DECORATIVE | VARIABLE_PITCH}, {"System", FF_SWISS | VARIABLE_PITCH},
                       {"Tms Rmn", FF_ROMAN | VARIABLE_PITCH},     {"Times New Roman", FF_ROMAN | VARIABLE_PITCH},
                       {"Helv", FF_SWISS | VARIABLE_PITCH},        {"Arial", FF_SWISS | VARIABLE_PITCH},
                       {"Courier", FF_MODERN | FIXED_PITCH},       {"Courier New", FF_MODERN | FIXED_PITCH}};
// Ins.bullet is an index into this string; SELECT STYLE turns the digits 1 to 5 into 0 to 4, and
// -1 means no bullet.
const char kBullets[] = "*.+-#";
// The index is the slot number, and the code below tests it by value: 0 to 3 are the corners and 4
// the centre of the text area, 5 to 7 lie in the logo area, and 8 only holds a picture and is
// neither placed nor drawn.
const char *const kPositions[INS_SLOTS] = {"LEFT_TOP",  "RIGHT_TOP",   "RIGHT_BOTTOM", "LEFT_BOTTOM", "CENTER",
                                           "LOGO_LEFT", "LOGO_CENTER", "LOGO_RIGHT",   "BUFFER"};

/* Margins of the styles 1 to 6 in quarters of U: first-line indent, left,
 * right; and the alignment (0 left, 1 centred, 2 right). */
const struct {
  BYTE first, left, right, align;
} kStyles[6] = {{0, 0, 0, 1}, {4, 4, 2, 0}, {0, 4, 2, 0}, {0, 10, 2, 0}, {0, 0, 4, 2}, {0, 0, 10, 2}};

int AreaWidth(void) { return Ins.textArea.right - Ins.textArea.left; }
// A style outside 1 to 6 is treated as style 3, which is also the one InsScreenInit sets.
int StyleIndex(void) { return Ins.paraStyle >= 1 && Ins.paraStyle <= 6 ? Ins.paraStyle - 1 : 2; }
int Quarter(int q) { return Ins.unitU * q / 4; }

InsRun *Run(int i) { return INS_AT(Ins.runs, InsRun, i); }
char *RunText(int i) { return (char *)Ins.runText.ptr + Run(i)->text; }

// Width of text in the run's own font. Without a device context it is an estimate: at height 16
// each character counts 16 / 2 + 1 = 9 pixels.
int Measure(HDC dc, const InsRun *r, const char *text) {
  if (!dc)
    return (int)std::strlen(text) * (r->height / 2 + 1);
  HFONT f = InsMakeFont(r->height, r->face, r->style);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s{};
  GetTextExtentPoint(dc, text, (int)std::strlen(text), &s);
  // The old font goes back first, because a font still selected into a device context must not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(f);
  return s.cx;
}

/* Starts a new run at the current position, in the current font. */
int NewRun(void) {
  // The run's text will start where the buffer ends now, so the offset is taken before the
  // terminator is added below.
  WORD at = Ins.runText.count;
  InsRun *r = (InsRun *)InsTableAdd(&Ins.runs);
  if (!r)
    return -1;
  r->height = (WORD)Ins.fontHeight;
  r->face = (BYTE)Ins.fontFace;
  r->style = (BYTE)Ins.fontStyle;
  r->color = Ins.fontColor;
  r->x = (short)Ins.x;
  r->y = (short)Ins.y;
  r->text = at;
  BYTE *z = (BYTE *)InsTableAdd(&Ins.runText);
  if (!z)
    return -1;
  *z = 0;
  return Ins.runs.count - 1;
}

/* Appends one character to run i (its text is the buffer's last). */
BOOL RunAppend(int i, char c) {
  // The buffer grows by one byte; the character overwrites the old terminator and a new one
  // follows it. This is why only the last run can be extended.
  BYTE *z = (BYTE *)InsTableAdd(&Ins.runText);
  if (!z)
    return FALSE;
  z[-1] = (BYTE)c;
  z[0] = 0;
  (void)i;
  return TRUE;
}

// First run of the line that InsFinishLine has not aligned yet; equal to the run count when
// nothing is pending.
int lineFirstRun;

// Makes room for the pictures of the text area beside the line about to start: it moves the line's
// start, its right limit or its y. InsNewLine calls it after setting the plain margins, which it
// then narrows.
void ApplyPictures(void) {
  int h = Ins.fontHeight;
  for (int s = 0; s < 5; ++s) {
    const InsSlot &slot = Ins.slots[s];
    if (!slot.bits && !(slot.flags & SLOT_ICON))
      continue;
    int top = slot.y, bottom = slot.y + slot.cy;
    // Skips pictures that the line does not touch. With a font height of 16 and a picture from y 5
    // to 105, a line at 100 is affected and a line at 105 is not.
    if (Ins.y + h <= top || Ins.y >= bottom)
      continue;
    // Text may not stand beside such a picture, so the line drops to just below it. InsPut sets
    // this flag for each picture in the centre slot, so the right-hand case below is reached only
    // by slots 1 and 2.
    if (slot.flags & SLOT_EXCLUDE) {
      Ins.y = bottom;
      continue;
    }
    // Slots 0 and 3 are on the left. With U = 8 and a picture 100 wide, text starts at 116, while
    // Place lets the picture end at 104.
    if (s == 0 || s == 3)
      Ins.lineX = Ins.x = 2 * Ins.unitU + slot.cx;
    else
      Ins.rightLimit = AreaWidth() - Quarter(kStyles[StyleIndex()].right) - slot.cx - Ins.unitU;
  }
}

} // namespace

// Style bits: 1 italic, 2 bold, 4 underline. The caller owns the font and has to delete it.
HFONT InsMakeFont(int height, int face, int style) {
  const Face &f = kFaces[face >= 0 && face < 8 ? face : 1];
  return CreateFont(height, 0, 0, 0, (style & 2) ? FW_BOLD : FW_NORMAL, (BYTE)(style & 1), (BYTE)((style & 4) != 0), 0,
                    face == 0 ? SYMBOL_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                    f.family, f.name);
}

void InsScreenInit(HDC dc) {
  Ins.logPixelsY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  // The division is by whole numbers: 96 dots per inch give 14 * 1, 144 give 14 * 2, and below 72
  // the factor is held at 1 so that the height never becomes 0.
  Ins.fontHeight = 14 * (Ins.logPixelsY / 72 ? Ins.logPixelsY / 72 : 1);
  Ins.fontFace = 4;
  Ins.fontStyle = 0;
  Ins.fontColor = RGB(0, 0, 0);
  Ins.paraStyle = 3;
  Ins.bullet = -1;
  // Comes last because the right limit is worked out from the paragraph style set above.
  InsClearText();
}

// Empties the tables by their counts only. Font, colour and paragraph style stay in force, and
// repainting is left to the caller.
void InsClearText(void) {
  Ins.runs.count = 0;
  Ins.runText.count = 0;
  Ins.x = Ins.lineX = 0;
  Ins.y = 0;
  Ins.rightLimit = AreaWidth() - Quarter(kStyles[StyleIndex()].right);
  Ins.newPara = TRUE;
  lineFirstRun = 0;
}

// Closes the current line: trims its trailing blanks, measures its last run again and shifts the
// line's runs by the free space. It reads the alignment from the current style, so it has to run
// before that style changes.
void InsFinishLine(void) {
  if (lineFirstRun >= Ins.runs.count)
    return;
  int last = Ins.runs.count - 1;
  char *t = RunText(last);
  size_t n = std::strlen(t);
  // Trailing blanks would count as width and push centred or right-aligned text off its place.
  while (n && t[n - 1] == ' ')
    t[--n] = 0;
  HDC dc = Ins.main ? GetDC(Ins.main) : 0;
  Run(last)->width = (short)Measure(dc, Run(last), t);
  if (dc)
    ReleaseDC(Ins.main, dc);
  int right = Run(last)->x + Run(last)->width;
  // With the limit at 300 and the text ending at 240, 60 are free: centred runs move by 30,
  // right-aligned ones by 60. A line that is already too long is not moved.
  int free = Ins.rightLimit - right;
  int align = kStyles[StyleIndex()].align;
  for (int i = lineFirstRun; i < Ins.runs.count; ++i) {
    if (Run(i)->placed)
      continue;
    if (align == 2 && free > 0)
      Run(i)->x = (short)(Run(i)->x + free);
    else if (align == 1 && free > 0)
      Run(i)->x = (short)(Run(i)->x + free / 2);
    // Marks the run so that it is not shifted a second time.
    Run(i)->placed = 1;
  }
  lineFirstRun = Ins.runs.count;
}

void InsNewLine(void) {
  // Has to be asked before InsFinishLine, which empties the pending range. The test of x catches a
  // line whose runs DISPLAY NOW has already finished.
  BOOL hadText = lineFirstRun < Ins.runs.count || Ins.x != Ins.lineX;
  InsFinishLine();
  // An empty line does not move y. Otherwise a font height of 24 gives a step of 30 inside DISPLAY
  // and 28 elsewhere.
  if (hadText)
    Ins.y += Ins.inDisplay ? Ins.fontHeight * 5 / 4 : Ins.fontHeight * 7 / 6;
  // Limit and start are set afresh from the style for each line, since ApplyPictures may have
  // narrowed them for the line before.
  Ins.rightLimit = AreaWidth() - Quarter(kStyles[StyleIndex()].right);
  Ins.lineX = Quarter(kStyles[StyleIndex()].left);
  Ins.x = Ins.lineX + (Ins.newPara ? Quarter(kStyles[StyleIndex()].first) : 0);
  ApplyPictures();
}

// Adds text to the current line one character at a time and measures the whole run after each.
// When the run reaches the right limit, its last word moves to a new line. A run has one font and
// colour, so each style code closes it. With quoted set, the text ends at the first quote not
// written with a backquote before it.
void InsLayoutText(HDC dc, const char *text, BOOL quoted) {
  if (Ins.newPara) {
    Ins.newPara = FALSE;
    // Worked out again from lineX, because ApplyPictures may have moved the start of the line and
    // dropped the indent.
    Ins.x = Ins.lineX + Quarter(kStyles[StyleIndex()].first);
    // The bullet is a run of its own, set to the left of the margin: with lineX at 40 and a bullet
    // 12 wide it starts at 28, but never left of 0. The text itself then starts at lineX without
    // the first-line indent.
    if (Ins.bullet >= 0) {
      char b[3] = {kBullets[Ins.bullet], ' ', 0};
      int r = NewRun();
      if (r < 0)
        return;
      RunAppend(r, b[0]);
      RunAppend(r, b[1]);
      Run(r)->width = (short)Measure(dc, Run(r), b);
      Run(r)->x = (short)(Ins.lineX - Run(r)->width > 0 ? Ins.lineX - Run(r)->width : 0);
      Ins.x = Ins.lineX;
    }
  }
  int run = -1;
  int wordStart = -1; /* index in the run's text where the current word began */
  BOOL hyphen = FALSE;
  for (const char *p = text; *p; ++p) {
    char c = *p;
    if (quoted && c == '"')
      break;
    if (c == '`') {
      char code = *++p;
      if (!code)
        break;
      // Setting bit 32 makes the letter codes work in either case.
      switch (code | 32) {
      case 'i': case 'u': case 'b':
        // The run is measured before the style changes, so that the next one starts exactly where
        // it ends.
        if (run >= 0) {
          Ins.x = Run(run)->x + Measure(dc, Run(run), RunText(run));
          Run(run)->width = (short)(Ins.x - Run(run)->x);
          run = -1;
        }
        // Each code is a switch: a second one turns the style off again. The style is kept in Ins
        // and so carries over into later text.
        Ins.fontStyle ^= (code | 32) == 'i' ? 1 : (code | 32) == 'b' ? 2 : 4;
        continue;
      case 'c': {
        char l = (char)(*++p & ~32);
        static const char letters[] = "RGBCYMK";
        static const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 255, 255),
                                          RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 0, 0)};
        // A missing letter must not reach strchr, which would find the terminator of letters and
        // give index 7, one past the end of colors.
        const char *at = l ? std::strchr(letters, l) : nullptr;
        if (!at) {
          Fail(INSERR_TEXTCODE);
          return;
        }
        if (run >= 0) {
          Ins.x = Run(run)->x + Measure(dc, Run(run), RunText(run));
          Run(run)->width = (short)(Ins.x - Run(run)->x);
          run = -1;
        }
        // letters and colors run in the same order, so the position in one is the index in the
        // other.
        Ins.fontColor = colors[at - letters];
        continue;
      }
      case 'n':
        if (run >= 0)
          Ins.x = Run(run)->x + Measure(dc, Run(run), RunText(run));
        run = -1;
        InsNewLine();
        continue;
      case '-' | 32:
        hyphen = TRUE;
        continue;
      default:
        // A backquote before a backquote or a quote gives that character itself; the break leaves
        // the switch and the character is laid out like any other.
        if (code == '`' || code == '"') {
          c = code;
          break;
        }
        Fail(INSERR_TEXTCODE);
        return;
      }
    }
    // Drops control characters. Without the cast, characters above 127 could be negative and would
    // be dropped too.
    if ((unsigned char)c < 32)
      continue;
    // Blanks at the start of a line are skipped, so wrapped text begins flush with the margin.
    if (c == ' ' && Ins.x == Ins.lineX && run < 0)
      continue;
    if (run < 0) {
      run = NewRun();
      if (run < 0)
        return;
      wordStart = -1;
    }
    char *t = RunText(run);
    size_t len = std::strlen(t);
    // A word starts at a character other than a blank that opens the run or follows a blank.
    if (c != ' ' && (len == 0 || t[len - 1] == ' '))
      wordStart = (int)len, hyphen = FALSE;
    RunAppend(run, c);
    // Fetched again because adding a byte may have moved the buffer.
    t = RunText(run);
    int width = Measure(dc, Run(run), t);
    if (Run(run)->x + width >= Ins.rightLimit) {
      len = std::strlen(t);
      char carry[130] = "";
      // A blank that reaches the limit is simply removed. The count goes down with it, so that it
      // still stands just past the terminator, where NewRun and RunAppend expect it.
      if (c == ' ') {
        t[len - 1] = 0;
        Ins.runText.count--;
      } else if (wordStart > 0) {
        // Example: the run is "ab cd" with wordStart 3. "cd" goes to carry, the count falls by 2
        // and "ab " stays; InsFinishLine then trims the blank.
        std::snprintf(carry, sizeof carry, "%s", t + wordStart);
        Ins.runText.count = (WORD)(Ins.runText.count - (len - wordStart));
        t[wordStart] = 0;
        if (hyphen && Ins.runText.count < Ins.runText.capacity) {
          RunAppend(run, '-');
        }
      } else if (len > 1) {
        // The word fills the run from its start, so there is no blank to break at and only the
        // last character moves on. A run of a single character stays where it is.
        carry[0] = c;
        carry[1] = 0;
        t[len - 1] = 0;
        Ins.runText.count--;
      }
      run = -1;
      // The old line has to be finished while its run is still the last one; the carried text gets
      // its run only afterwards, at the new position.
      InsNewLine();
      if (carry[0]) {
        run = NewRun();
        if (run < 0)
          return;
        for (const char *q = carry; *q; ++q)
          RunAppend(run, *q);
        wordStart = 0;
      }
      continue;
    }
    // Runs end at 127 characters, so a word moved to the next line always fits into carry.
    if (std::strlen(RunText(run)) >= 127) {
      Run(run)->width = (short)width;
      Ins.x = Run(run)->x + width;
      run = -1;
    }
  }
  // Leaves x at the end of the text, so that the next text goes on in the same line.
  if (run >= 0) {
    Run(run)->width = (short)Measure(dc, Run(run), RunText(run));
    Ins.x = Run(run)->x + Run(run)->width;
  }
}

// Run positions are relative to the text area, whose corner is added here. The transparent mode
// keeps what is already painted behind the letters.
void InsDrawRuns(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < Ins.runs.count; ++i) {
    InsRun *r = Run(i);
    HFONT f = InsMakeFont(r->height, r->face, r->style);
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, r->color);
    const char *t = RunText(i);
    TextOut(dc, Ins.textArea.left + r->x, Ins.textArea.top + r->y, t, (int)std::strlen(t));
    SelectObject(dc, old);
    DeleteObject(f);
  }
}

int InsDisplay(void) {
  HDC dc = Ins.main ? GetDC(Ins.main) : 0;
  Ins.inDisplay = TRUE;
  int ok = 1;
  for (;;) {
    int p = Ins.pos;
    while (Ins.text[p] == ' ')
      ++p;
    if (Ins.text[p] == '"') {
      // A quoted string is laid out straight from the statement. The layout does not move Ins.pos,
      // so the loop relies on the InsReadToken call after it to step over the string.
      InsLayoutText(dc, Ins.text + p + 1, TRUE);
      InsReadToken(0);
      continue;
    }
    int kind = InsReadToken(TM_VALUE);
    if (kind == TK_ERROR) {
      ok = 0;
      break;
    }
    if (kind == TK_END)
      break;
    // NOW counts as the keyword only when it is a bare word without a value. The line is finished
    // first so that it is painted aligned, and nothing after NOW is read.
    if (kind == TK_WORD && std::strcmp(Ins.raw, "NOW") == 0 && !Ins.tok[0]) {
      InsFinishLine();
      if (Ins.main)
        InvalidateRect(Ins.main, &Ins.textArea, FALSE), UpdateWindow(Ins.main);
      break;
    }
    if (Ins.tok[0])
      InsLayoutText(dc, Ins.tok, FALSE);
    if (Ins.ended) {
      ok = 0;
      break;
    }
  }
  // Every way out of the loop comes through here; a flag left on would give later lines the larger
  // DISPLAY step.
  Ins.inDisplay = FALSE;
  if (dc)
    ReleaseDC(Ins.main, dc);
  if (Ins.main)
    InvalidateRect(Ins.main, &Ins.textArea, FALSE);
  return ok && !Ins.ended;
}

int InsSelect(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (std::strcmp(Ins.raw, "FONT") == 0) {
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    int face = -1;
    for (int i = 0; i < 8; ++i)
      if (lstrcmpi(kFaces[i].name, Ins.tok[0] ? Ins.tok : Ins.raw) == 0)
        face = i;
    if (face < 0)
      return Fail(INSERR_FONT);
    if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
      return 0;
    long size = Ins.tokNum;
    // Without fontSizeMode the script's size is converted: 20 becomes 12, others are cut to two
    // thirds, such as 24 to 16. At 96 dots per inch a size of 12 then gives a height of 96 * 12 /
    // 72 = 16.
    if (!Ins.fontSizeMode)
      size = size == 20 ? 12 : size * 2 / 3;
    Ins.fontFace = face;
    Ins.fontHeight = (int)(Ins.logPixelsY * size / 72);
    return 1;
  }
  if (std::strcmp(Ins.raw, "STYLE") != 0)
    return Fail(INSERR_WORD);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  // The style is the digit at the fifth character of the word.
  if (std::strlen(Ins.raw) < 5 || Ins.raw[4] < '1' || Ins.raw[4] > '6')
    return Fail(INSERR_STYLE);
  // The pending line has to be aligned by the old style, so it is finished before paraStyle
  // changes.
  InsFinishLine();
  Ins.paraStyle = Ins.raw[4] - '0';
  Ins.bullet = -1;
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    return 0;
  if (kind != TK_END) {
    // The bullet is the digit at the seventh character: 3 gives index 2, the plus sign.
    if (std::strlen(Ins.raw) < 7 || Ins.raw[6] < '1' || Ins.raw[6] > '5')
      return Fail(INSERR_STYLE);
    Ins.bullet = Ins.raw[6] - '1';
  }
  Ins.newPara = TRUE;
  InsNewLine();
  Ins.newPara = TRUE;
  Ins.rightLimit = AreaWidth() - Quarter(kStyles[StyleIndex()].right);
  return 1;
}

/* Pictures. */

namespace {

// A slot owns its DIB and its palette, but an icon comes from LoadIcon as a shared one and is not
// freed. Clearing the record makes a second call do nothing.
void FreeSlot(int s) {
  InsSlot &slot = Ins.slots[s];
  if (slot.bits && !(slot.flags & SLOT_ICON))
    GlobalFree(slot.bits);
  if (slot.palette)
    DeleteObject(slot.palette);
  slot = InsSlot{};
}

// Slot positions are relative to their area; the result is in client coordinates.
void SlotRect(int s, RECT *r) {
  const InsSlot &slot = Ins.slots[s];
  const RECT &area = s >= 5 ? Ins.logoArea : Ins.textArea;
  r->left = area.left + slot.x;
  r->top = area.top + slot.y;
  r->right = r->left + slot.cx;
  r->bottom = r->top + slot.cy;
}

/* A picture file's DIB, checked; 0 after a report. */
HGLOBAL LoadPicture(const char *path, HPALETTE *palette) {
  HFILE f = _lopen(path, READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_OPEN, path), (HGLOBAL)0;
  LONG size = _llseek(f, 0, SEEK_END);
  _llseek(f, 0, SEEK_SET);
  // The lower bound is the file header and the info header together, so the fixed fields read
  // below lie inside the block.
  if (size < 14 + 40 || size > 32L * 1024 * 1024) {
    _lclose(f);
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_READ, path), (HGLOBAL)0;
  }
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (DWORD)size);
  if (!mem) {
    _lclose(f);
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_NOMEM, "picture"), (HGLOBAL)0;
  }
  BYTE *p = (BYTE *)GlobalLock(mem);
  LONG got = _hread(f, p, size);
  _lclose(f);
  // Has to come before the test for "BM", since these bytes are still scrambled in the file.
  InsScramble(p, 4);
  auto u32 = [&](int at) { return (DWORD)p[at] | ((DWORD)p[at + 1] << 8) | ((DWORD)p[at + 2] << 16) | ((DWORD)p[at + 3] << 24); };
  auto u16 = [&](int at) { return (WORD)(p[at] | (p[at + 1] << 8)); };
  BOOL ok = got == size && p[0] == 'B' && p[1] == 'M';
  DWORD bitsAt = ok ? u32(10) : 0, hdr = ok ? u32(14) : 0;
  long w = ok ? (long)(int)u32(18) : 0, h = ok ? (long)(int)u32(22) : 0;
  WORD bpp = ok ? u16(28) : 0;
  DWORD compression = ok ? u32(30) : 1, used = ok ? u32(46) : 0;
  // A negative height means rows stored from the top down. The bounds let width and height fit the
  // short fields of a slot and keep the size sums below small.
  ok = ok && hdr == 40 && w > 0 && w <= 4096 && h != 0 && h <= 4096 && h >= -4096 && compression == 0 &&
       (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24);
  // An entry of 0 means the full table for the depth, such as 16 colours at 4 bits.
  DWORD colors = bpp <= 8 ? (used ? used : (DWORD)1 << bpp) : used;
  long rows = h < 0 ? -h : h;
  // Rows are padded to four bytes: 10 pixels at 4 bits give (40 + 31) / 32 * 4 = 8.
  DWORD stride = ((DWORD)w * bpp + 31) / 32 * 4;
  // The colour table has to end before the pixels begin, and the pixels within the file. The sum
  // is made in 64 bits so that a huge offset cannot wrap round. InsDrawSlot relies on these checks
  // and does not repeat them.
  ok = ok && colors <= 256 && (bpp > 8 || colors <= ((DWORD)1 << bpp)) && 14 + 40 + colors * 4 <= bitsAt &&
       (unsigned long long)bitsAt + (unsigned long long)stride * rows <= (unsigned long long)size;
  if (!ok) {
    GlobalUnlock(mem);
    GlobalFree(mem);
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_READ, path), (HGLOBAL)0;
  }
  *palette = 0;
  if (colors && colors <= 256) {
    LOGPALETTE *lp = (LOGPALETTE *)new BYTE[sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)];
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)colors;
    for (DWORD i = 0; i < colors; ++i) {
      const BYTE *q = p + 54 + i * 4;
      // A DIB stores blue, green, red; a palette entry starts with red.
      lp->palPalEntry[i] = {q[2], q[1], q[0], 0};
    }
    *palette = CreatePalette(lp);
    delete[] (BYTE *)lp;
    if (!*palette) {
      GlobalUnlock(mem);
      GlobalFree(mem);
      return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_OBJECT, "palette"), (HGLOBAL)0;
    }
  }
  GlobalUnlock(mem);
  return mem;
}

// Crops the picture to its area and works out its position. Corner pictures keep half a U of
// margin on each side.
void Place(int s) {
  InsSlot &slot = Ins.slots[s];
  if (s == 8)
    return;
  RECT area = s >= 5 ? Ins.logoArea : Ins.textArea;
  int aw = area.right - area.left, ah = area.bottom - area.top;
  if (s < 4) {
    aw -= Ins.unitU;
    ah -= Ins.unitU;
  }
  if (s == 4 && (slot.flags & SLOT_UPPER))
    ah = Ins.progText.top - area.top;
  int cx = slot.cx < aw ? slot.cx : aw, cy = slot.cy < ah ? slot.cy : ah;
  // The middle of a picture that is too large is shown: 500 wide in an area of 400 gives srcX 50
  // and cx 400.
  slot.srcX = (short)((slot.cx - cx) / 2);
  slot.srcY = (short)((slot.cy - cy) / 2);
  slot.cx = (short)cx;
  slot.cy = (short)cy;
  BOOL right = s == 1 || s == 2 || s == 7, bottom = s == 2 || s == 3;
  slot.x = (short)(s == 4 || s == 6 ? (aw - cx) / 2 : right ? aw - cx : 0);
  slot.y = (short)(s >= 4 ? (ah - cy) / 2 : bottom ? ah - cy : 0);
  if (s < 4) {
    slot.x = (short)(slot.x + Ins.unitU / 2);
    slot.y = (short)(slot.y + Ins.unitU / 2);
  }
}

} // namespace

void InsDrawSlot(HDC dc, int s) {
  const InsSlot &slot = Ins.slots[s];
  if (s == 8 || (!slot.bits && !(slot.flags & SLOT_ICON)))
    return;
  RECT r;
  SlotRect(s, &r);
  // The frame lies two pixels outside the picture, which is why InsPut enlarges the rectangle it
  // repaints.
  if (slot.flags & SLOT_FRAMED) {
    RECT fr = {r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
    InsSunkenFrame(dc, &fr);
  }
  if (slot.flags & SLOT_ICON) {
    DrawIcon(dc, r.left, r.top, (HICON)slot.bits);
    return;
  }
  if (Ins.noPictures)
    return;
  BYTE *p = (BYTE *)GlobalLock(slot.bits);
  DWORD bitsAt = (DWORD)p[10] | ((DWORD)p[11] << 8) | ((DWORD)p[12] << 16) | ((DWORD)p[13] << 24);
  /* The info header follows the 14-byte file header, off its alignment:
   * header and colour table (checked when the picture was read) are
   * copied to an aligned block. */
  DWORD info[(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)) / sizeof(DWORD)];
  DWORD infoBytes = bitsAt - 14 < sizeof info ? bitsAt - 14 : (DWORD)sizeof info;
  std::memcpy(info, p + 14, infoBytes);
  BITMAPINFO *bi = (BITMAPINFO *)info;
  HPALETTE old = 0;
  if (slot.palette) {
    // Logo pictures take their palette as a background one, so that they do not displace the
    // colours of the pictures in the text area.
    old = SelectPalette(dc, slot.palette, s >= 5);
    RealizePalette(dc);
  }
  long h = bi->bmiHeader.biHeight < 0 ? -bi->bmiHeader.biHeight : bi->bmiHeader.biHeight;
  // In a bottom-up DIB the source row counts from the bottom: height 101, srcY 10 and cy 80 give
  // 11.
  int sy = bi->bmiHeader.biHeight < 0 ? slot.srcY : (int)(h - slot.srcY - slot.cy);
  SetDIBitsToDevice(dc, r.left, r.top, slot.cx, slot.cy, slot.srcX, sy, 0, (UINT)h, p + bitsAt, bi, DIB_RGB_COLORS);
  // Taken out of the device context again so that FreeSlot can delete it later.
  if (old)
    SelectPalette(dc, old, TRUE);
  GlobalUnlock(slot.bits);
}

int InsPut(void) {
  int kind = InsReadToken(TM_REQ | TM_VALUE);
  if (kind == TK_ERROR)
    return 0;
  char source[128], raw[128];
  // Copied because the next InsReadToken overwrites the token.
  std::strcpy(source, Ins.tok);
  std::strcpy(raw, Ins.raw);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  int s = -1;
  for (int i = 0; i < INS_SLOTS; ++i)
    if (std::strcmp(kPositions[i], Ins.raw) == 0)
      s = i;
  if (s < 0)
    return Fail(INSERR_WORD);
  WORD flags = s == 4 ? SLOT_EXCLUDE : 0;
  BOOL now = FALSE;
  for (;;) {
    int k = InsReadToken(TM_RAW);
    if (k == TK_ERROR)
      return 0;
    if (k == TK_END)
      break;
    if (std::strcmp(Ins.raw, "EXCLUDETEXT") == 0)
      flags |= SLOT_EXCLUDE;
    else if (std::strcmp(Ins.raw, "FRAMED") == 0)
      flags |= SLOT_FRAMED;
    else if (std::strcmp(Ins.raw, "UPPER") == 0)
      flags |= SLOT_UPPER;
    else if (std::strcmp(Ins.raw, "NOW") == 0)
      now = TRUE;
  }
  // Taken before the slot changes, to repaint the place the old picture leaves.
  RECT old;
  SlotRect(s, &old);
  BOOL had = Ins.slots[s].bits != 0;
  int from = -1;
  // Only a bare word can name a slot as the source; the same text in quotes is a file name.
  if (kind == TK_WORD)
    for (int i = 0; i < INS_SLOTS; ++i)
      if (std::strcmp(kPositions[i], raw) == 0)
        from = i;
  HGLOBAL bits = 0;
  HPALETTE palette = 0;
  short cx = 0, cy = 0;
  if (from >= 0) {
    const InsSlot &src = Ins.slots[from];
    if (src.flags & SLOT_ICON)
      return Fail(INSERR_ICONSLOT);
    if (src.bits) {
      DWORD n = GlobalSize(src.bits);
      // The copy is a full one, since each slot frees its own memory. An empty source slot leaves
      // bits at 0 and so clears the target.
      bits = GlobalAlloc(GMEM_MOVEABLE, n);
      if (!bits)
        return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSMSG_NOMEM, "picture");
      std::memcpy(GlobalLock(bits), GlobalLock(src.bits), n);
      GlobalUnlock(bits);
      GlobalUnlock(src.bits);
      if (src.palette) {
        PALETTEENTRY e[256];
        UINT n2 = GetPaletteEntries(src.palette, 0, 256, e);
        LOGPALETTE *lp = (LOGPALETTE *)new BYTE[sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)];
        lp->palVersion = 0x300;
        lp->palNumEntries = (WORD)n2;
        std::memcpy(lp->palPalEntry, e, n2 * sizeof(PALETTEENTRY));
        palette = CreatePalette(lp);
        delete[] (BYTE *)lp;
      }
    }
  } else if (!(kind == TK_WORD && std::strcmp(raw, "NULL") == 0 && !source[0])) {
    char path[260];
    // A path with a drive or a leading backslash is used as it is. Others are joined to the source
    // directory without a separator, so that variable has to end in one.
    if (source[1] == ':' || source[0] == '\\')
      std::snprintf(path, sizeof path, "%s", source);
    else
      std::snprintf(path, sizeof path, "%s%s", InsVarValue(VAR_SRCDIR), source);
    InsLog("  Showing bitmap...");
    bits = LoadPicture(path, &palette);
    if (!bits)
      return 0;
    InsLog(" OK.\r\n");
  }
  if (bits) {
    // The size is read from the DIB because the source slot's cx and cy may already be cropped by
    // Place.
    BYTE *p = (BYTE *)GlobalLock(bits);
    cx = (short)(p[18] | (p[19] << 8));
    int h = (int)((DWORD)p[22] | ((DWORD)p[23] << 8) | ((DWORD)p[24] << 16) | ((DWORD)p[25] << 24));
    cy = (short)(h < 0 ? -h : h);
    GlobalUnlock(bits);
  }
  // The old picture goes only once the new one is ready: a failed load leaves it in place, and a
  // slot can be copied onto itself.
  FreeSlot(s);
  if (had && Ins.main)
    InvalidateRect(Ins.main, &old, TRUE);
  InsSlot &slot = Ins.slots[s];
  slot.bits = bits;
  slot.palette = palette;
  slot.flags = bits ? flags : 0;
  slot.cx = cx;
  slot.cy = cy;
  if (bits) {
    Place(s);
    RECT r;
    SlotRect(s, &r);
    if (Ins.main) {
      InflateRect(&r, 2, 2);
      InvalidateRect(Ins.main, &r, TRUE);
      if (now)
        UpdateWindow(Ins.main);
    }
  }
  return 1;
}

int InsNotify(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (std::strcmp(Ins.raw, "BEEP") == 0) {
    MessageBeep(0);
    return 1;
  }
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  LPCSTR icon = std::strcmp(Ins.raw, "HAND") == 0       ? IDI_HAND
                : std::strcmp(Ins.raw, "QUESTION") == 0 ? IDI_QUESTION
                : std::strcmp(Ins.raw, "STAR") == 0     ? IDI_ASTERISK
                                                        : IDI_EXCLAMATION;
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    return 0;
  FreeSlot(0);
  InsSlot &slot = Ins.slots[0];
  slot.bits = (HGLOBAL)LoadIcon(0, icon);
  // Any further word after the icon's name keeps text from standing beside it.
  slot.flags = SLOT_ICON | (kind != TK_END ? SLOT_EXCLUDE : 0);
  slot.x = (short)Ins.unitU;
  slot.y = 0;
  slot.cx = slot.cy = 32;
  if (Ins.main)
    InvalidateRect(Ins.main, &Ins.textArea, TRUE);
  return 1;
}

int InsClear(void) {
  BOOL text = FALSE, control = FALSE, bitmap = FALSE;
  int words = 0;
  for (;;) {
    int k = InsReadToken(TM_RAW);
    if (k == TK_ERROR)
      return 0;
    if (k == TK_END)
      break;
    ++words;
    if (std::strcmp(Ins.raw, "TEXT") == 0)
      text = TRUE;
    else if (std::strcmp(Ins.raw, "CONTROL") == 0)
      control = TRUE;
    else if (std::strcmp(Ins.raw, "BITMAP") == 0)
      bitmap = TRUE;
    else
      return Fail(INSERR_WORD);
  }
  // CLEAR without words clears everything it knows. Nothing is cleared before all words are read,
  // so an unknown word leaves the screen as it was.
  if (!words)
    text = control = bitmap = TRUE;
  if (text)
    InsClearText();
  if (control)
    InsDestroyControls();
  // Only the text area's slots; logos and the BUFFER slot keep their pictures.
  if (bitmap)
    for (int s = 0; s < 5; ++s)
      FreeSlot(s);
  if (Ins.main)
    InvalidateRect(Ins.main, &Ins.textArea, TRUE);
  return 1;
}

// Grey lines at the top and left, white ones at the right and bottom. The second pen goes on from
// where the first stopped, so the order of the lines matters.
void InsSunkenFrame(HDC dc, const RECT *r) {
  HGDIOBJ old = SelectObject(dc, Ins.grayPen ? (HGDIOBJ)Ins.grayPen : GetStockObject(BLACK_PEN));
  MoveTo(dc, r->left, r->bottom - 1);
  LineTo(dc, r->left, r->top);
  LineTo(dc, r->right - 1, r->top);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  LineTo(dc, r->right - 1, r->bottom - 1);
  LineTo(dc, r->left, r->bottom - 1);
  SelectObject(dc, old);
}

void InsScreenFree(void) {
  for (int s = 0; s < INS_SLOTS; ++s)
    FreeSlot(s);
}

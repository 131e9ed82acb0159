/* The edit control's record and what its three files share: the text and
 * its lines (edittext.cpp), drawing, the caret and scrolling
 * (editdraw.cpp), and the window procedure (edit.cpp).
 *
 * The text is a string of 8-bit characters in which a hard line break is
 * "\r\n". Multi-line controls break longer lines at word boundaries to
 * the width of the formatting rectangle unless they scroll sideways. A
 * selection runs from the anchor to the caret, either way round. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

struct EditLine {
  int start = 0; /* index of its first character */
  int len = 0;   /* characters shown, without the "\r\n" that ends it */
};

struct EditUndo {
  bool valid = false;
  std::string text;
  int anchor = 0, caret = 0;
};

/* What last changed the text, so that a run of typing undoes at once. */
enum class EditDid { Other, Typing, Erasing };

struct Edit {
  HWND h = 0;
  std::string text;
  int anchor = 0, caret = 0;
  UINT limit = 30000;        /* characters the user may enter */
  bool modified = false;
  EditUndo undo;
  EditDid did = EditDid::Other;
  int didAt = -1;            /* the caret after the last typing or erasing */
  char password = 0;         /* shown for each character; 0 shows the text */
  HFONT font = 0;            /* 0: the system font */
  HLOCAL handle = 0;         /* the text as a local block, once asked for */
  RECT fmt{};                /* formatting rectangle, client coordinates */
  bool fmtSet = false;       /* set by EM_SETRECT rather than by the size */
  std::vector<EditLine> lines;
  int top = 0;               /* first visible line */
  int xoff = 0;              /* pixels scrolled to the left */
  int lineHeight = 16, aveChar = 8;
  int widths[256] = {};      /* advance of each character in the font */
  bool focus = false;
  bool tracking = false;     /* the mouse selects */
  bool scrolling = false;    /* the scroll bars are being set, not the user */
};

/* The record of an edit window; null when h is none. */
Edit *EditOf(HWND h);

/* Style tests, with what WS_HSCROLL and WS_VSCROLL imply. */
DWORD EditStyle(const Edit *e);
bool EditMulti(const Edit *e);
bool EditWraps(const Edit *e);

/* edittext.cpp: lines, words and changes. */
int EditAdvance(const Edit *e, char c, int x); /* of c drawn x pixels into its line */
int EditWidest(const Edit *e);            /* the widest line, in pixels */
void EditLayout(Edit *e);                 /* breaks the text into lines */
int EditLineOf(const Edit *e, int pos);   /* the line that holds a position */
int EditWordLeft(const Edit *e, int pos);
int EditWordRight(const Edit *e, int pos);
/* The run of characters that are not blanks around pos (a double click). */
void EditWordAt(const Edit *e, int pos, int *from, int *to);
int EditSelStart(const Edit *e);
int EditSelEnd(const Edit *e);
/* Text as the style wants it: case folded, line breaks made "\r\n" in
 * multi-line controls, cut at the first break in single-line ones. */
std::string EditFilter(const Edit *e, const char *s, size_t n);
/* Replaces the selection by s; kind merges runs of typing for undo.
 * Checks the limit and, for controls that do not scroll, the room;
 * what does not fit is left out and the parent gets EN_MAXTEXT. False
 * when nothing changed. */
bool EditReplace(Edit *e, const std::string &s, EditDid kind);
/* The same, for a change that selected what it replaces itself: undo
 * puts back the selection before (anchor, caret). */
bool EditReplaceFrom(Edit *e, const std::string &s, EditDid kind, int anchor, int caret);
/* Undoes the last change; undoing again redoes it. */
bool EditUndoLast(Edit *e);
/* Mirrors the text into the local block handed out by EM_GETHANDLE. */
bool EditSyncHandle(Edit *e);

/* editdraw.cpp: metrics, drawing, caret and scrolling. */
void EditSetFont(Edit *e, HFONT font);
void EditResetRect(Edit *e);              /* the formatting rect from the client */
int EditTextWidth(const Edit *e, int from, int count); /* pixels, with tabs */
int EditVisibleLines(const Edit *e);
int EditLineX(const Edit *e, int line);   /* where a line starts, by alignment */
POINT EditPosToPoint(const Edit *e, int pos);
int EditPointToPos(const Edit *e, POINT p);
void EditPaint(Edit *e);
/* Moves the view so the caret shows (unless noScroll), places the caret
 * and sets the scroll bars. */
void EditShowCaret(Edit *e, bool noScroll = false);
void EditScrollTo(Edit *e, int top, int xoff);
void EditUpdateBars(Edit *e);
/* Repaints at once, so that EN_UPDATE comes before the new text shows. */
void EditRedraw(Edit *e);

/* WM_COMMAND to the parent, the 16-bit way. */
void EditNotify(Edit *e, WORD code);

} // namespace lv

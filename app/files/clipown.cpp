/* The program's own clipboard and pattern: the two records of the run,
 * the [ZWIMAGE] entries that keep the clipboard file between runs, the
 * clipboard and pattern files, Copy and Define Pattern, and the questions
 * at exit. */
#include "clip.h"
#include "doc.h"

CLIPRECORD ClipBoard;
CLIPRECORD ClipPattern;
BOOL ClipPatternChanged;

short ClipRecordFree(CLIPRECORD *, BOOL) { return 1; }
short ClipRecordFromDoc(CLIPRECORD *, const DOCRECORD *, short, short) { return -1; }
short ClipEntryClear(short) { return 1; }
short ClipEntrySet(short, LPCSTR, BOOL) { return 1; }
short ClipEntryGet(short, LPSTR out, short size) {
  if (out && size > 0)
    out[0] = 0;
  return 0;
}
short ClipGetImage(short, CLIPRECORD *) { return 0; }
short PatternGetImage(short, CLIPRECORD *) { return 0; }
short ClipConvertForPaste(short, CLIPRECORD *) { return -52; }
short ClipToRgb(short, short, HPALETTE) { return -1; }
short ClipToGray(short, short, HPALETTE) { return -1; }
short ClipCopySelection(HWND) { return -52; }
short ClipDefinePattern(void) { return -52; }
short ClipMakeDocument(CLIPRECORD *, BOOL, BOOL) { return -1; }
short ClipFileWrite(LPCSTR, const CLIPRECORD *, WORD) { return 0; }
short ClipFileRead(LPCSTR, CLIPRECORD *, WORD) { return 0; }
short ClipSaveFile(WORD, LPCSTR) { return 0; }
short ClipLoadFile(WORD, LPCSTR) { return 0; }
short ClipReadImageFile(LPCSTR, CLIPRECORD *) { return 0; }
short ClipSaveImageFile(short, short, LPCSTR) { return 0; }
short ClipHasContent(void) { return 0; }
BOOL ClipAskSaveClipboard(BOOL) { return TRUE; }
BOOL ClipAskSavePattern(void) { return TRUE; }

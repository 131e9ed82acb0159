/* The partner command channel: WM_COMMAND 4336 to 4373 sent to the frame
 * by programs that work with the editor, and the Import and Export items
 * 4224 to 4287. A partner shows its progress in the editor's meter,
 * makes buffers and reads and writes their rows through issued cursors,
 * turns a buffer into an image window, retitles the program's windows,
 * asks for the private INI path, has a buffer processed and shows rows
 * while it scans. Everything a partner names is checked here: blocks
 * against their sizes, texts within their bounds, cursors against the
 * issued table, buffers against those made for it, windows against the
 * program's own. The answer is the frame's result to the SendMessage. */
#include "iac.h"

#include "appstate.h"
#include "frame.h"
#include "inipaths.h"
#include "msgbox.h"
#include "progress.h"
#include "standins.h"

#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include "files.h"
#include "fopen.h"

#include <cstring>

// The answer to the last command that went through the switch of IacDispatchCommand. Import,
// export and scanner commands return earlier and leave it as it was.
LRESULT IacLastReply;
// Set when a partner's meter was refused. Its steps then answer 0 until IacPartnerMeterEnd clears
// this.
BOOL IacProgressSuppressed;

namespace {

enum : WORD {
  CMD_IMPORTFIRST = 4224, CMD_IMPORTLAST = 4255, CMD_EXPORTFIRST = 4256, CMD_EXPORTLAST = 4287,
  CMD_SCANNERFIRST = 4336, CMD_SCANNERLAST = 4345,
  CMD_PROGRESSESC = 4347, CMD_PROGRESSSTEP = 4348, CMD_PROGRESSEND = 4349, CMD_CLOSEPARTNER = 4350,
  CMD_NOTHING = 4351, CMD_PROGRESS = 4352, CMD_FREEBUFFER = 4353, CMD_OPENFILE = 4354,
  CMD_REPAINT = 4355, CMD_BUFFERINFO = 4356, CMD_PREVIEWCREATE = 4357, CMD_PREVIEWDESTROY = 4358,
  CMD_PREVIEWROWS = 4359, CMD_SETTITLE = 4360, CMD_INIPATH = 4361, CMD_CREATEBUFFER = 4362,
  CMD_OPENROWS = 4363, CMD_CLOSEROWS = 4364, CMD_NEXTROW = 4365, CMD_SEEKROW = 4366,
  CMD_NEWDOC = 4367, CMD_ROWTABLE = 4368, CMD_NEWDOCPLANAR = 4369, CMD_PROCESS = 4370,
  CMD_PREVIEWPALETTE = 4371
};
/* The longest path 4354 reads and the longest INI path 4361 writes. */
constexpr int kOpenPathBytes = 256, kIniPathBytes = 128;
// Four words: whether to free the request, then depth, width and height.
constexpr int kCreateRequestBytes = 8;
// The low word is 0 as for a plain failure; the high word tells a partner that reads the full
// reply that a save failed.
constexpr LRESULT kOpenFailedAfterSave = (LRESULT)0xFFFF0000;

/* The partner's meter shows (begun by 4347 or 4352). */
BOOL gPartnerMeter;
char gMeterText[128];

/* A global block's text within the block, NUL-terminated, into out; the
 * block is freed. */
void TakeText(HGLOBAL block, LPSTR out, int size) {
  // Emptied first, so that a missing block, a text without its NUL or one too long gives an empty
  // string and never a cut one.
  out[0] = 0;
  DWORD bytes = block ? GlobalSize(block) : 0;
  if (!bytes)
    return;
  if (const char FAR *p = (const char FAR *)GlobalLock(block)) {
    const void *end = std::memchr(p, 0, bytes);
    // The length must leave room for the NUL: with a size of 128, 127 characters are copied and
    // 128 are not.
    if (end && (const char *)end - p < size)
      lstrcpy(out, p);
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

BOOL PartnerProgressBlocked(void) {
  // A meter the partner itself began does not block it, so it may begin again with a new text and
  // total.
  return (ProgressActive && !gPartnerMeter) || ToolDragActive || ModalDepth > 0 || MsgBoxDepth > 0 ||
         AppMenuActive || FrameState.selectedItem != 0;
}

void BeginMeter(WORD id, LPARAM lParam) {
  // The text is taken before the test, so that the partner's block is freed even when the meter is
  // refused.
  TakeText((HGLOBAL)LOWORD(lParam), gMeterText, sizeof gMeterText);
  if (PartnerProgressBlocked()) {
    IacProgressSuppressed = TRUE;
    return;
  }
  ProgressBegin(gMeterText, (LONG)HIWORD(lParam), id == CMD_PROGRESSESC && AppIsActive);
  gPartnerMeter = TRUE;
}

LRESULT StepMeter(LPARAM lParam) {
  if (IacProgressSuppressed || !gPartnerMeter)
    return 0;
  return ProgressStep((LONG)HIWORD(lParam)) ? 1 : 0;
}

void ClosePartner(HWND window) {
  // The test for 0 is needed because IacCompanionWindow is 0 outside a session, and a window of 0
  // would then match it.
  if (!window || window != IacCompanionWindow)
    return;
  PostMessage(window, WM_CLOSE, 0, 0);
  IacEndCompanion(TRUE);
}

void FreeBuffer(short buffer) {
  if (buffer > 0 && IacPartnerOwnsBuffer(buffer))
    IacPartnerFreeBuffer(buffer);
}

LRESULT OpenFile(HWND frame, LPCSTR path) {
  if (!path)
    return 0;
  // The search reads at most 256 bytes, so a path may have 255 characters and its NUL. Without a
  // NUL in that range nothing is opened.
  if (!std::memchr(path, 0, kOpenPathBytes)) {
    ErrShowCode(frame, -8, 0, 0);
    return 0;
  }
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  short r = FileOpenByName(frame, OPEN_ROAD_WINDOW, path);
  if (r == 0 && FileSaveFailed) {
    // The flag is used up here; left set, it would turn a later open that returns 0 into a failed
    // save.
    FileSaveFailed = FALSE;
    return kOpenFailedAfterSave;
  }
  return r;
}

void Repaint(void) {
  HWND view = ViewActiveWindow();
  if (!ToolDragActive && view)
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, TRUE);
}

LRESULT BufferInfo(short buffer, HGLOBAL block) {
  if (buffer <= 0 || !block)
    return 0;
  // The block is checked before the buffer is prepared, so a block that is too small leaves the
  // buffer untouched.
  BYTE FAR *info = IacLockBlock(block, IAC_BUFFERINFO_BYTES);
  if (!info)
    return 0;
  BufPrepareExternal(buffer);
  short r = IacFillBufferInfo(info, buffer);
  GlobalUnlock(block);
  return r > 0 ? 1 : 0;
}

/* Only the program's own windows are retitled. */
void SetTitle(HWND window, HGLOBAL block) {
  char text[256];
  // Taken before the window is checked, so the block is freed also when the window is refused.
  TakeText(block, text, sizeof text);
  if (!IsWindow(window) || GetWindowTask(window) != GetCurrentTask())
    return;
  SetWindowText(window, text);
  if (ViewGetDocId(window) > 0)
    ViewUpdateTitle(window);
}

LRESULT IniPath(LPSTR out) {
  // A path of 127 characters and its NUL just fit. At 128 characters the answer is 0 and nothing
  // is written. The partner must supply a buffer of 128 bytes.
  if (!out || lstrlen(IniPaths.privateIni) >= kIniPathBytes)
    return 0;
  lstrcpy(out, IniPaths.privateIni);
  return 1;
}

LRESULT CreateBuffer(HWND frame, HGLOBAL request) {
  const BYTE FAR *r = IacLockBlock(request, kCreateRequestBytes);
  if (!r)
    return 0;
  // Read while the block is locked, since the request may be freed before the result is looked at.
  // It is freed on the partner's wish even when no buffer could be made.
  BOOL freeIt = IacGetWord(r, 0) != 0;
  short id = IacPartnerCreateBuffer((short)IacGetWord(r, 2), (short)IacGetWord(r, 4), (short)IacGetWord(r, 6));
  GlobalUnlock(request);
  if (freeIt)
    GlobalFree(request);
  // The error code is shown to the user, and the partner gets 0 instead of a negative id.
  if (id <= 0) {
    ErrShowCode(frame, id, 0, 0);
    return 0;
  }
  return id;
}

LRESULT SeekRow(WORD cursor, short row) {
  ROWCURSOR FAR *c = IacCursorFind(cursor);
  // Rows count from 0: with a height of 100, row 99 is found and row 100 answers 0.
  if (!c || row < 0 || row >= c->height)
    return 0;
  return (LRESULT)BufSeekRow(c, row);
}

LRESULT RowTable(short buffer, WORD cursor) {
  ROWCURSOR FAR *c = IacCursorFind(cursor);
  // The cursor must be open on the very buffer named, otherwise the table would be asked of one
  // buffer with another's cursor.
  if (!c || c->id != buffer)
    return 0;
  return (LRESULT)BufGetRowTable(buffer, c);
}

void PreviewRows(HWND window, HGLOBAL record) {
  const IACPREVIEWROW FAR *r = (const IACPREVIEWROW FAR *)IacLockBlock(record, sizeof(IACPREVIEWROW));
  if (!r)
    return;
  // Read before the unlock. The record is freed on this word even when the window is no preview
  // and no rows were drawn.
  BOOL freeIt = r->freeAfter != 0;
  if (IacIsPreview(window))
    IacPreviewRows(window, r);
  GlobalUnlock(record);
  if (freeIt)
    GlobalFree(record);
}

} // namespace

void IacPartnerMeterEnd(void) {
  // Only a meter the partner began is ended, so the call from IacEndCompanion does nothing when
  // 4349 has already ended it.
  if (!IacProgressSuppressed && gPartnerMeter) {
    ProgressEnd(TRUE);
    gPartnerMeter = FALSE;
  }
  IacProgressSuppressed = FALSE;
}

// The return value says only whether the id is one of these services. Whether the service
// succeeded is in the result, which stays 0 on failure.
short IacBufferService(HWND frame, WORD id, LPARAM lParam, LRESULT *result) {
  const WORD L = LOWORD(lParam), H = HIWORD(lParam);
  *result = 0;
  switch (id) {
  case CMD_FREEBUFFER:
    FreeBuffer((short)L);
    return 1;
  // Here and for 4361 the whole lParam is one far pointer; the other services take its two words
  // apart.
  case CMD_OPENFILE:
    *result = OpenFile(frame, (LPCSTR)lParam);
    return 1;
  case CMD_REPAINT:
    Repaint();
    return 1;
  case CMD_BUFFERINFO:
    *result = BufferInfo((short)L, (HGLOBAL)H);
    return 1;
  case CMD_SETTITLE:
    SetTitle((HWND)L, (HGLOBAL)H);
    return 1;
  case CMD_INIPATH:
    *result = IniPath((LPSTR)lParam);
    return 1;
  case CMD_CREATEBUFFER:
    *result = CreateBuffer(frame, (HGLOBAL)L);
    return 1;
  case CMD_OPENROWS:
    *result = IacCursorOpen(frame, (short)L, (short)H);
    return 1;
  case CMD_CLOSEROWS:
    *result = IacCursorClose(L);
    return 1;
  case CMD_NEXTROW:
    // A number that was never issued or is already closed finds no cursor, and the answer stays 0.
    if (ROWCURSOR FAR *c = IacCursorFind(L))
      *result = (LRESULT)BufNextRow(c);
    return 1;
  case CMD_SEEKROW:
    *result = SeekRow(L, (short)H);
    return 1;
  case CMD_NEWDOC:
  case CMD_NEWDOCPLANAR:
    *result = IacNewDocFromBuffer(frame, (short)L, (HGLOBAL)H, id == CMD_NEWDOCPLANAR);
    return 1;
  case CMD_ROWTABLE:
    *result = RowTable((short)L, H);
    return 1;
  case CMD_PROCESS:
    *result = IacProcessBuffer(frame, (short)L, (HGLOBAL)H);
    return 1;
  default:
    return 0;
  }
}

short IacDispatchCommand(HWND frame, WORD id, LPARAM lParam, LRESULT *result) {
  *result = 0;
  // The ids map to entries counted from 1: 4224 runs IM1 and 4255 runs IM32. Export does the same
  // from 4256 with EX1.
  if (id >= CMD_IMPORTFIRST && id <= CMD_IMPORTLAST) {
    *result = IacRunImport((short)(id - CMD_IMPORTFIRST + 1));
    return 1;
  }
  if (id >= CMD_EXPORTFIRST && id <= CMD_EXPORTLAST) {
    *result = IacRunExport((short)(id - CMD_EXPORTFIRST + 1));
    return 1;
  }
  // The scanner ids count as handled with the answer 0, and nothing is done.
  if (id >= CMD_SCANNERFIRST && id <= CMD_SCANNERLAST)
    return 1;
  const WORD L = LOWORD(lParam), H = HIWORD(lParam);
  // With showScanning off, the preview commands are still taken as handled, but they do nothing
  // and answer 0.
  const BOOL preview = FrameState.showScanning;
  switch (id) {
  case CMD_PROGRESSESC:
  case CMD_PROGRESS:
    BeginMeter(id, lParam);
    break;
  case CMD_PROGRESSSTEP:
    *result = StepMeter(lParam);
    break;
  case CMD_PROGRESSEND:
    IacPartnerMeterEnd();
    break;
  case CMD_CLOSEPARTNER:
    ClosePartner((HWND)H);
    break;
  case CMD_NOTHING:
    break;
  case CMD_PREVIEWCREATE:
    *result = preview && lParam ? (LRESULT)IacPreviewCreate((const BYTE FAR *)lParam) : 0;
    break;
  case CMD_PREVIEWDESTROY:
    if (preview && IacIsPreview((HWND)L))
      IacPreviewDestroy((HWND)L);
    break;
  case CMD_PREVIEWROWS:
    if (preview)
      PreviewRows((HWND)L, (HGLOBAL)H);
    break;
  case CMD_PREVIEWPALETTE:
    if (preview && IacIsPreview((HWND)L))
      IacPreviewSetPalette((HWND)L, (HPALETTE)H);
    break;
  default:
    // An id unknown here too returns 0 to the caller as not handled, and IacLastReply keeps its
    // earlier value.
    if (!IacBufferService(frame, id, lParam, result))
      return 0;
  }
  IacLastReply = *result;
  return 1;
}

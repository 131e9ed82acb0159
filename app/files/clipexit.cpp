/* The questions at exit about the program's own clipboard and pattern:
 * the clipboard may be kept for the next run in a clipboard file named by
 * [ZWIMAGE] C1, the pattern saved as a pattern file. */
#include "clip.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "filecommon.h"
#include "files.h"
#include "msgbox.h"

namespace {
constexpr UINT IDS_SAVECLIPBOARD = 508, IDS_SAVEPATTERN = 550;
}

BOOL ClipAskSaveClipboard(BOOL ask) {
  if (ClipHasContent() != 1)
    return TRUE;
  short answer = ask ? MsgBoxById(AppFrameWindow, IDS_SAVECLIPBOARD, 0, 0) : IDNO;
  if (answer == IDCANCEL)
    return FALSE;
  if (answer != IDYES) {
    ClipRecordFree(&ClipBoard, TRUE);
    return TRUE;
  }
  if (ClipBoard.mask > 0) {
    short r = ClipFileWrite(nullptr, &ClipBoard, CMD_CLIP_LOAD);
    if (r != 1) {
      ClipEntrySet(1, "", FALSE);
      ErrShowCode(AppFrameWindow, r < 0 ? r : -2, 0, 0);
    }
  }
  ClipRecordFree(&ClipBoard, FALSE);
  return TRUE;
}

BOOL ClipAskSavePattern(void) {
  if (!ClipPatternChanged || ClipPattern.image <= 0)
    return TRUE;
  short answer = MsgBoxById(AppFrameWindow, IDS_SAVEPATTERN, 0, 0);
  if (answer == IDCANCEL)
    return FALSE;
  if (answer != IDYES)
    return TRUE;
  if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, AppFrameWindow, nullptr,
                    (LPARAM)&FileDialogDescs[FILE_DESC_SAVEPATTERN]) != 1)
    return FALSE;
  short r = ClipFileWrite(FileDialogName, &ClipPattern, CMD_CLIP_PATTERNCONTENT);
  if (r < 0)
    ErrShowCode(AppFrameWindow, r, 0, 0);
  return TRUE;
}

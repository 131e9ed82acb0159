/* The question about unsaved palette images, asked before the program
 * closes and before the Color Palette loads another palette: for each
 * palette document (RGB, gray, CMYK in that order) whose image is marked
 * modified, "Save current editing [name]?". */
#include "palwin.h"

#include "appinstance.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "docrows.h"
#include "filecommon.h"
#include "files.h"
#include "msgbox.h"

namespace {

const UINT kMsgSave = 2002, kIdsUntitled = 346;
const short kOrder[3] = {PAL_CLASS_RGB, PAL_CLASS_GRAY, PAL_CLASS_CMYK};
const UINT kIdsKind[3] = {339, 338, 377};

BOOL Modified(short doc, short *image) {
  DOCRECORD d;
  WORD tag = 0;
  if (doc <= 0 || !DocCopyRecord(doc, &d) || d.image <= 0 || BufTag(d.image, 2, &tag) <= 0)
    return FALSE;
  *image = d.image;
  return tag != 0;
}

/* Yes: saved (to its name, else through the Save dialog); FALSE when the
 * dialog was cancelled. */
BOOL Save(short doc, LPCSTR known) {
  char name[260];
  if (known && known[0]) {
    lstrcpyn(name, known, sizeof name);
  } else {
    const FileDialogDesc &desc = FileDialogDescs[FILE_DESC_SAVEPALETTE];
    if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, PalState.window, nullptr, (LPARAM)&desc) != 1)
      return FALSE;
    lstrcpyn(name, FileDialogName, sizeof name);
  }
  PalSaveImageFile(PalState.window, name, doc, 0);
  return TRUE;
}

} // namespace

BOOL PalQuerySaveChanges(short palClass, short) {
  for (short k = 0; k < 3; k++) {
    const short cls = kOrder[k];
    if (palClass != 0 && palClass != cls)
      continue;
    const short doc = PalState.docs[PalDocSlot(cls)];
    short image = 0;
    if (!Modified(doc, &image))
      continue;
    LPCSTR known = PalGetFileName(cls);
    char title[160] = "";
    if (known && known[0]) {
      lstrcpyn(title, known, sizeof title);
    } else {
      LoadString(AppInstance, kIdsUntitled, title, 64);
      LoadString(AppInstance, kIdsKind[k], title + lstrlen(title), 64);
    }
    const short answer = MsgBoxById(PalState.window, kMsgSave, (LPARAM)(LPSTR)title, 0);
    if (answer == IDCANCEL || (answer == IDYES && !Save(doc, known)))
      return FALSE;
  }
  return TRUE;
}

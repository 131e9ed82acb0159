/* FileCommonDialog: the system's Open or Save dialog for the program's own
 * files, described by string ids. Its text buffers come from the small
 * heap once and stay for the run; the filter list ("Palette", "*.PAL")
 * is made anew for each dialog from the filter text, sized from it. And
 * the two name helpers of the dialogs: a default extension, and a name
 * joined to its directory. */
#include "filecommon.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "files.h"
#include "smallheap.h"

#include <commdlg.h>

#include <cstring>

namespace {

// kNameBytes is also the limit given to the system's dialog and to FileAppendDefaultExt, so
// FileDialogName must be at least that large.
const WORD kTitleBytes = 30, kTemplateBytes = 20, kNameBytes = 256, kFileTitleBytes = 64, kFilterBytes = 256;
const WORD kDirBytes = 128;
const WORD kHelpOpen = 45068, kHelpSave = 45069;
const char kLoadSave[] = "IDBOXLOADSAVE";

struct CommonBuffersRec {
  LPSTR title, templateName, name, fileTitle, filter;
} gBuf;

// Either all five buffers are there or none: a partial failure frees and clears them all. That is
// why testing the title alone is enough, and why a later call can try again.
BOOL TakeBuffers() {
  if (gBuf.title)
    return TRUE;
  gBuf.title = (LPSTR)AppHeapAlloc(kTitleBytes);
  gBuf.templateName = (LPSTR)AppHeapAlloc(kTemplateBytes);
  gBuf.name = (LPSTR)AppHeapAlloc(kNameBytes);
  gBuf.fileTitle = (LPSTR)AppHeapAlloc(kFileTitleBytes);
  gBuf.filter = (LPSTR)AppHeapAlloc(kFilterBytes);
  if (gBuf.title && gBuf.templateName && gBuf.name && gBuf.fileTitle && gBuf.filter)
    return TRUE;
  AppHeapFree(gBuf.filter);
  AppHeapFree(gBuf.fileTitle);
  AppHeapFree(gBuf.name);
  AppHeapFree(gBuf.templateName);
  AppHeapFree(gBuf.title);
  gBuf = CommonBuffersRec{};
  return FALSE;
}

// An empty string counts as a failure, just like a missing one.
BOOL Load(WORD id, LPSTR out, int size) { return LoadString(AppInstance, id, out, size) > 0; }

/* The runner's procedure behind the hook shape of the system's dialog. */
DLGPROC gHook;

// Answering 0 leaves the message to the system's dialog. gHook must be set before the dialog is
// opened, as messages arrive while it is being created.
UINT CALLBACK Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return gHook ? (UINT)gHook(dialog, message, wParam, lParam) : 0;
}

} // namespace

const FileDialogDesc FileDialogDescs[16] = {
    {5861, 5876, 5884, 0, 0}, {5861, 5876, 5885, 0, 0}, {5862, 5876, 5885, 1, 0}, {5863, 5877, 5885, 0, 0},
    {5864, 5877, 5885, 1, 0}, {5865, 5878, 5885, 0, 0}, {5866, 5878, 5885, 1, 0}, {5867, 5879, 5885, 0, 0},
    {5868, 5879, 5885, 1, 0}, {5869, 5880, 5885, 0, 0}, {5870, 5880, 5885, 1, 0}, {5871, 5881, 5885, 0, 0},
    {5872, 5881, 5885, 1, 0}, {5873, 5882, 5885, 0, 0}, {5874, 5882, 5885, 1, 0}, {5875, 5883, 5886, 1, 0}};

FileDialogDesc FileDialogCurrent;
char FileDialogExt[16];

// Each pair is a name, "@" and a pattern ended by a blank. "Palette@*.PAL" has 13 characters and
// gets 16 bytes: "Palette" at 0, "*.PAL" at 8, and zeros from 13 on that end both the pattern and
// the list. The zeroed block supplies every terminator. The extension is the pattern less its
// first character, here ".PAL"; with several pairs the last one gives it. The caller frees the
// block.
HGLOBAL FileCommonFilterList(LPCSTR text, LPSTR ext, int extSize) {
  int length = lstrlen(text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)length + 3);
  LPSTR out = block ? (LPSTR)GlobalLock(block) : nullptr;
  if (!out) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  ext[0] = '\0';
  int at = 0;
  for (const char *p = text; *p;) {
    while (*p == ' ')
      p++;
    const char *sep = strchr(p, '@');
    // Trailing blanks or a piece without "@" end the list; the pairs before it stand.
    if (!*p || !sep)
      break;
    memcpy(out + at, p, (size_t)(sep - p));
    at += (int)(sep - p) + 1;
    const char *pattern = sep + 1, *end = pattern;
    while (*end && *end != ' ')
      end++;
    memcpy(out + at, pattern, (size_t)(end - pattern));
    at += (int)(end - pattern) + 1;
    if (end - pattern > 1)
      lstrcpyn(ext, pattern + 1, (int)(end - pattern) < extSize ? (int)(end - pattern) : extSize);
    p = end;
  }
  GlobalUnlock(block);
  return block;
}

// With the directory "C:\ART", "A.PAL" gives "C:\ART\A.PAL", "\A.PAL" takes only the drive and
// gives "C:\A.PAL", and a name with a drive is used alone. FALSE means the result would not fit
// with its terminator; the name has then not been added.
BOOL FileJoinToDirectory(LPCSTR dir, LPCSTR name, LPSTR full, int size) {
  full[0] = '\0';
  if (name[0] && name[1] == ':') {
    /* a drive of its own */
  } else if (name[0] == '\\') {
    lstrcpyn(full, dir, 3);
  } else {
    lstrcpyn(full, dir, size);
    int n = lstrlen(full);
    if (n > 0 && full[n - 1] != '\\' && n + 1 < size)
      lstrcat(full, "\\");
  }
  if (lstrlen(full) + lstrlen(name) >= size)
    return FALSE;
  lstrcat(full, name);
  return TRUE;
}

// Only the part after the last backslash is searched for a dot, so "A.B\PIC" still becomes
// "A.B\PIC.PAL", while "PIC." is left alone. The name's buffer must hold kNameBytes.
void FileAppendDefaultExt(LPSTR name, LPCSTR extension) {
  if (!name || !extension || !*name || !*extension)
    return;
  int n = lstrlen(name);
  for (int i = n - 1; i >= 1 && name[i] != '\\'; i--)
    if (name[i] == '.')
      return;
  if (n + lstrlen(extension) < kNameBytes)
    lstrcat(name, extension);
}

// Answers 1 with the choice in FileDialogName, and 0 both for a cancelled dialog and for a failure
// before it opens.
short FileCommonDialog(HWND owner, DLGPROC hook, const void *descriptor) {
  const FileDialogDesc *desc = (const FileDialogDesc *)descriptor;
  if (!desc || !TakeBuffers())
    return 0;
  if (!FileDialogDir && (FileDialogDir = (LPSTR)AppHeapAlloc(kDirBytes)) == nullptr)
    return 0;
  gBuf.name[0] = '\0';
  // Emptied so that a descriptor without a template does not match kLoadSave below through the
  // text of an earlier dialog.
  gBuf.templateName[0] = '\0';
  if ((desc->templateName && !Load(desc->templateName, gBuf.templateName, kTemplateBytes)) ||
      !Load(desc->filter, gBuf.filter, kFilterBytes) || !Load(desc->title, gBuf.title, kTitleBytes))
    return 0;
  HGLOBAL filter = FileCommonFilterList(gBuf.filter, FileDialogExt, sizeof FileDialogExt);
  LPCSTR filterText = filter ? (LPCSTR)GlobalLock(filter) : nullptr;
  if (!filterText) {
    if (filter)
      GlobalFree(filter);
    return 0;
  }
  WORD helpWas = HelpContext;
  if (!lstrcmp(gBuf.templateName, kLoadSave))
    HelpContext = desc->save ? kHelpSave : kHelpOpen;

  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filterText;
  ofn.nFilterIndex = 1;
  // When the last name is offered, the dialog edits FileDialogName in place, so the copy after it
  // is needed only for the other buffer.
  BOOL last = desc->startWithLast && FileDialogName[0];
  ofn.lpstrFile = last ? FileDialogName : gBuf.name;
  ofn.nMaxFile = kNameBytes;
  ofn.lpstrFileTitle = gBuf.fileTitle;
  ofn.nMaxFileTitle = kFileTitleBytes;
  ofn.lpstrInitialDir = FileDialogDir;
  ofn.lpstrTitle = gBuf.title;
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST;
  if (desc->templateName) {
    ofn.Flags |= OFN_ENABLETEMPLATE;
    ofn.lpTemplateName = gBuf.templateName;
  }
  gHook = hook ? hook : FileDialogDefaultHook;
  ofn.lpfnHook = Hook;
  // A copy, made before the dialog runs so that the hook can read it.
  FileDialogCurrent = *desc;
  BOOL ok = desc->save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  if (ok) {
    if (ofn.lpstrFile != FileDialogName)
      lstrcpyn(FileDialogName, ofn.lpstrFile, sizeof FileDialogName);
    FileAppendDefaultExt(FileDialogName, FileDialogExt);
  }
  // The dialog reads the filter list through lpstrFilter, so the block stays locked until it has
  // closed.
  GlobalUnlock(filter);
  GlobalFree(filter);
  HelpContext = helpWas;
  return ok ? 1 : 0;
}

/* File > Save and Save As for documents of the OLE server: an embedded
 * image is handed back to its client (the client copies the new data), a
 * linked one is saved to its file and its client told; the File menu
 * names the client. Every other document is saved to its file. */
#include "oleserver.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "fsave.h"
#include "msgbox.h"
#include "view.h"

namespace {

// Routes the File menu's save commands by the record stored in the view's document. Without a
// record the plain file save runs. An embedded document is updated through the OLE library, while
// a linked one goes through the file save as well. The menu texts follow the server's current
// document, which OleSaveCommand sets, so that they can name the client.
const UINT kIdsSave = 5675, kIdsUpdate = 5676, kIdsSaveAs = 5677, kIdsSaveCopyAs = 5678, kIdsExit = 5679,
           kIdsExitReturn = 5680, kAskUpdate = 5685;
const WORD kCmdSave = 4144, kCmdSaveAs = 4160, kCmdExit = 4208;
const int kShownChars = 64;

OLEDOCREC FAR *DocOf(HWND view, short *doc) {
  *doc = ViewGetDocId(view);
  LPDOCRECORD d = *doc > 0 ? DocLock(*doc) : nullptr;
  if (!d)
    return nullptr;
  OLEDOCREC FAR *rec = (OLEDOCREC FAR *)d->oleDoc;
  DocUnlock(*doc);
  return rec;
}

void MarkSaved(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  short image = d->image, floating = d->floating;
  DocUnlock(doc);
  WORD zero = 0;
  if (image > 0)
    BufTag(image, 1, &zero);
  if (floating > 0)
    BufTag(floating, 1, &zero);
}

/* An atom's name cut to size characters. */
void AtomText(ATOM atom, LPSTR out, int size) {
  // An atom's name has at most 255 characters, so full holds it. The caller's buffer needs size +
  // 1 bytes; atom 0 gives an empty text.
  char full[256] = "";
  if (atom)
    GlobalGetAtomName(atom, full, sizeof full);
  lstrcpyn(out, full, size + 1);
}

void SetItem(HMENU menu, WORD id, LPCSTR text) {
  UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  if (state == (UINT)-1)
    return;
  // ModifyMenu sets the state along with the text, so the old grey, disabled and check marks are
  // passed back in.
  ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text);
}

} // namespace

LRESULT OleSaveCommand(HWND view) {
  short doc;
  OLEDOCREC FAR *rec = DocOf(view, &doc);
  if (!rec)
    return FileSaveCommand(AppFrameWindow, 0, 0);
  if (OleServer)
    OleServer->current = rec;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  LRESULT saved = 1;
  if (rec->embedded) {
    OleLibSaved(rec->handle);
  } else {
    saved = FileSaveCommand(AppFrameWindow, 0, 0);
    // Only after the file is written: a cancelled or failed save must not tell the client of a
    // change.
    if (saved > 0) {
      OleLibSaved(rec->handle);
      OleNotifyClient(rec, OLE_CHANGED);
    }
  }
  SetCursor(old);
  if (saved > 0)
    MarkSaved(doc);
  return saved;
}

LRESULT OleSaveAsCommand(HWND view) {
  short doc;
  OLEDOCREC FAR *rec = DocOf(view, &doc);
  if (!rec)
    return FileSaveCommand(AppFrameWindow, 0, 1);
  if (rec->embedded) {
    char client[kShownChars + 1], document[kShownChars + 1];
    AtomText(rec->clientName, client, kShownChars);
    AtomText(rec->clientDoc, document, kShownChars);
    // Cancel leaves everything as it was; No skips the update but still goes on to Save As.
    short answer = MsgBoxById(view, kAskUpdate, (LPARAM)(LPCSTR)client, (LPARAM)(LPCSTR)document);
    if (answer == IDCANCEL)
      return 0;
    if (answer == IDYES)
      OleLibSaved(rec->handle);
    LRESULT saved = FileSaveCommand(AppFrameWindow, 0, 1);
    // The document is revoked only once the copy has been saved; a cancelled dialog keeps the
    // connection.
    if (saved > 0)
      OleRevokeDoc(view);
    return saved;
  }
  OleNotifyClient(rec, OLE_CHANGED);
  LRESULT saved = FileSaveCommand(AppFrameWindow, 0, 1);
  char path[DOC_PATH_BYTES];
  // A linked document now has another path, so the library is given the new name.
  if (saved > 0 && DocGetPath(path, doc) > 0)
    OleLibRename(rec->handle, path);
  return saved;
}

void OleUpdateFileMenu(void) {
  HMENU menu = AppFrameWindow ? GetMenu(AppFrameWindow) : 0;
  if (!menu)
    return;
  OLEDOCREC FAR *rec = OleServer ? OleServer->current : nullptr;
  char format[64], text[96], client[OLE_CONTAINER_CHARS + 1];
  BOOL embedded = rec && rec->embedded && (rec->object || rec->view);
  if (embedded) {
    // Cut to 20 characters the client's name fits: a format of 63 characters with its %s replaced
    // needs 63 - 2 + 20 + 1 = 82 of the 96 bytes.
    AtomText(rec->clientName, client, OLE_CONTAINER_CHARS);
    LoadString(AppInstance, kIdsUpdate, format, sizeof format);
    wsprintf(text, format, (LPSTR)client);
    SetItem(menu, kCmdSave, text);
    LoadString(AppInstance, kIdsSaveCopyAs, text, sizeof text);
    SetItem(menu, kCmdSaveAs, text);
    LoadString(AppInstance, kIdsExitReturn, format, sizeof format);
    wsprintf(text, format, (LPSTR)client);
    SetItem(menu, kCmdExit, text);
    return;
  }
  const UINT ids[3] = {kIdsSave, kIdsSaveAs, kIdsExit};
  const WORD cmds[3] = {kCmdSave, kCmdSaveAs, kCmdExit};
  for (int i = 0; i < 3; i++) {
    LoadString(AppInstance, ids[i], text, sizeof text);
    SetItem(menu, cmds[i], text);
  }
}

short OleGetContainerName(HWND view, LPSTR name) {
  // Cleared first so that each return of 0 leaves an empty name; a given buffer needs 21 bytes.
  if (name)
    name[0] = '\0';
  short doc;
  OLEDOCREC FAR *rec = DocOf(view, &doc);
  if (!rec || !rec->embedded)
    return 0;
  if (name)
    AtomText(rec->clientName, name, OLE_CONTAINER_CHARS);
  return 1;
}

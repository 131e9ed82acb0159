/* lvdoc undo: an undoable step that inverts the image (its saved buffer a
 * copy of the image as it was, named after Image > Fill), then Undo and
 * Redo from a view of the document; writes the image after each and
 * prints the Undo item's text as the Edit menu then shows it. */
#include "lvdoc.h"

#include "docrows.h"
#include "rowops.h"
#include "standins.h"
#include "undo.h"
#include "viewwnd.h"

#include <cstdio>

namespace {

/* The command the step is named after ("&Fill...\t^F"). */
constexpr WORD kFillCommand = 8273;

/* Inverts every byte of the image's rows; false when a row is missing. */
bool Invert(short image) {
  ROWCURSOR c;
  if (BufOpenRows(image, 0, BUF_READWRITE, -1, &c) != 1)
    return false;
  bool ok = true;
  for (short y = 0; y < c.height && ok; y++) {
    LPBYTE row = BufNextRow(&c);
    if (row)
      RowInvert(row, row, c.stride);
    ok = row != nullptr;
  }
  BufCloseRows(&c);
  return ok;
}

/* The new undoable step: saved holds the image as it was. */
bool InvertStep(short doc, std::string *error) {
  DocUndoSetState(UNDO_OP_BEGIN);
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  short saved = BufDuplicate(d.image, 0);
  if (saved <= 0 || !Invert(d.image)) {
    if (saved > 0)
      BufFree(saved);
    *error = "the image cannot be inverted";
    return false;
  }
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.label = kFillCommand;
  UndoRec.kind = UNDO_KIND_BUFFER;
  UndoRec.saved = saved;
  UndoRec.areaX = UndoRec.areaY = 0;
  BufGetSize(d.image, &UndoRec.areaWidth, &UndoRec.areaHeight, nullptr);
  return true;
}

const char *Extension(short type) { return type == DOC_RGB ? ".ppm" : type == DOC_CMYK ? ".pam" : ".pgm"; }

/* Undo (or Redo): the image afterwards into PREFIX-name and the item's
 * text on stdout. */
bool SwapAndWrite(short doc, HMENU menu, const std::string &path, std::string *error) {
  DocUndoSwap();
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  LvdocRows rows;
  if (!LvdocReadBuffer(d.image, d.type, &rows)) {
    *error = "the image cannot be read";
    return false;
  }
  DocUndoUpdateMenu(doc, menu, UNDO_ITEM);
  char item[160] = "";
  GetMenuString(menu, UNDO_ITEM, item, sizeof item, MF_BYCOMMAND);
  printf("item: %s\n", item);
  return LvdocWriteRows(path + Extension(d.type), rows, error);
}

} // namespace

int LvdocUndo(const LvdocArgs &a) {
  std::string error;
  short doc = LvdocLoadDoc(a[0], &error);
  if (doc <= 0)
    return LvdocFail(error);
  HWND frame = LvdocFrame();
  HWND view = frame ? LvdocView(doc) : 0;
  if (!view)
    return LvdocFail("no frame or view window");
  ViewWnd.active = view;
  HMENU menu = GetMenu(frame);
  bool ok = InvertStep(doc, &error) && SwapAndWrite(doc, menu, a[1] + "-undo", &error) &&
            SwapAndWrite(doc, menu, a[1] + "-redo", &error);
  DocUndoSetState(UNDO_OP_BEGIN);
  ViewWnd.active = 0;
  LvdocCloseView(view);
  return ok ? 0 : LvdocFail(error);
}

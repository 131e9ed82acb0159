/* Closing a document: everything its record owns is freed once, the slot
 * goes back to the table, documents tinted over it lose their link, and a
 * mask layer takes its owner with it.
 *
 * The undo record's data goes first when it belongs to the closing
 * document: slots are reused lowest-first, so the next document would get
 * the id and a later Undo would write the old data into it. A handle that
 * two fields share (the palette passed through the lookup tables may be the
 * palette itself, and either may be one the file data owns) is freed once:
 * a second free could hit an object that has been given the handle anew. */
#include "bufstore.h"
#include "doc.h"
#include "clone.h"
#include "docstandins.h"
#include "filedata.h"
#include "kfio.h"
#include "slottable.h"
#include "undo.h"
#include "stroke.h"

#include <initializer_list>

namespace {

/* Handles already freed by this close, so that none is freed twice. */
struct FreedSet {
  WORD seen[16];
  int count;
  /* True the first time h is offered. */
  bool First(WORD h) {
    for (int i = 0; i < count; i++)
      if (seen[i] == h)
        return false;
    if (count < (int)(sizeof seen / sizeof seen[0]))
      seen[count++] = h;
    return true;
  }
};

void FreeBuffer(short id, FreedSet &freed) {
  if (id > 0 && freed.First((WORD)id))
    BufFree(id);
}

void FreeBlock(HGLOBAL block, FreedSet &freed) {
  if (block && freed.First(block))
    GlobalFree(block);
}

/* The palettes FileDataFree deletes with the file data, so that the
 * document's own pass leaves them to it. */
void NoteFileDataPalettes(HGLOBAL fileData, FreedSet &palettes) {
  if (!fileData)
    return;
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  if (!f)
    return;
  if (f->Image.Palette)
    palettes.First(f->Image.Palette);
  if (f->Preview.Palette)
    palettes.First(f->Preview.Palette);
  GlobalUnlock(fileData);
}

void FreePalette(HPALETTE palette, FreedSet &palettes) {
  if (palette && palettes.First(palette))
    DeleteObject(palette);
}

} // namespace

short DocClose(short doc) {
  short err = DocCheckId(doc);
  if (err)
    return err;
  if (UndoRec.docId == doc)
    DocUndoSetState(UNDO_OP_BEGIN);
  CloneStopForImage(doc);

  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  const DOCRECORD r = *d;
  DocUnlock(doc);

  FreedSet buffers{}, blocks{}, palettes{};
  FreeBuffer(r.floating, buffers);
  FreeBuffer(r.mask, buffers);
  if (buffers.First((WORD)r.attachedBuffer8))
    BufFree(r.attachedBuffer8);
  FreeBuffer(r.attachedBuffer2, buffers);
  FreeBuffer(r.image, buffers);
  FreeBuffer(r.partialWhole, buffers);
  NoteFileDataPalettes(r.fileData, palettes);
  FreePalette(r.palette, palettes);
  FreePalette(r.lutPalette, palettes);
  FreeBlock(r.mergeSettings, blocks);
  FreeBlock(r.selBlockA, blocks);
  FreeBlock(r.selBlockB, blocks);
  for (short id : {r.attachedBuffer3, r.attachedBuffer1, r.attachedBuffer4, r.attachedBuffer5, r.attachedBuffer6,
                   r.attachedBuffer7})
    FreeBuffer(id, buffers);
  if (r.keptFile > 0)
    _lclose(r.keptFile);
  if (r.fileData)
    FileDataFree(r.fileData);

  SlotFree(SlotDocTable, doc);
  DocUnlinkViews(doc);
  if (r.owner > 0 && r.owner != doc)
    DocClose(r.owner);
  if (StrokeDoc == doc)
    StrokeFreeBuffers();
  return 1;
}

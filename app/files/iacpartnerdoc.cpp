/* Commands 4367 and 4369: a buffer a partner filled becomes a new image
 * window "Untitled - n". The request block (words: free it afterwards,
 * x and y resolution, DocType, palette) is read within its size; the
 * buffer must be one made for the partner through 4362 and not handed
 * over yet, and its depth must be the type's (black and white may come
 * at 8 bits and is turned into bits). */
#include "iac.h"
#include "clip.h"
#include "clipint.h"

#include "appstate.h"
#include "frame.h"
#include "msgbox.h"

#include "disp.h"
#include "viewwnd.h"

namespace {

enum : int { kFreeWord = 0, kXResWord = 2, kYResWord = 4, kTypeWord = 6, kPaletteWord = 8, kRequestBytes = 10 };

void Activate(HWND frame) {
  HWND active = GetActiveWindow();
  if (AppIsActive || (active && IsIconic(active)) || ModalDepth > 0 || MsgBoxDepth > 0)
    return;
  SetActiveWindow(frame);
}

float Resolution(short value, short fallback) { return (float)(value >= 1 ? value : fallback); }

} // namespace

short IacNewDocFromBuffer(HWND frame, short buffer, HGLOBAL request, BOOL planar) {
  if (!IacPartnerOwnsBuffer(buffer))
    return 0;
  BYTE FAR *r = IacLockBlock(request, kRequestBytes);
  if (!r)
    return 0;
  short type = (short)IacGetWord(r, kTypeWord);
  if (type == 6 || type == 7)
    type = DOC_INDEXED16;
  short bits = BufGetInfo(buffer, 0);
  BOOL widened = type == DOC_BW && bits == 8;
  if (!IacCheckType(type) || (!widened && bits != DocTypeBits(type))) {
    GlobalUnlock(request);
    return 0;
  }
  Activate(frame);
  float xRes = Resolution((short)IacGetWord(r, kXResWord), DocScreenResX);
  float yRes = Resolution((short)IacGetWord(r, kYResWord), DocScreenResY);
  HPALETTE palette = (HPALETTE)IacGetWord(r, kPaletteWord);
  BOOL freeRequest = IacGetWord(r, kFreeWord) != 0;
  GlobalUnlock(request);
  if (freeRequest)
    GlobalFree(request);
  IacPartnerReleaseBuffer(buffer);
  if (widened) {
    short bitsBuffer = BufBytesToBits(0, buffer, TRUE, 0);
    if (bitsBuffer <= 0) {
      ErrShowCode(frame, bitsBuffer < 0 ? bitsBuffer : IAC_ERR_NOMEM, 0, 0);
      return 0;
    }
    buffer = bitsBuffer;
  } else if (planar && type == DOC_RGB) {
    BufMarkPlanar(buffer);
  }
  short doc = DocCreate(buffer, xRes, yRes, 0, type);
  if (doc <= 0) {
    ErrShowCode(frame, doc < 0 ? doc : IAC_ERR_NOMEM, 0, 0);
    BufFree(buffer);
    return 0;
  }
  if (HPALETTE copy = palette && IsGDIObject(palette) ? DispDuplicatePalette(palette) : 0)
    DocSetPalette(doc, copy);
  HWND view = ClipOpenUntitledView(doc);
  if (!view || view == VIEW_QUEUED) {
    if (!view)
      DocClose(doc);
    return view ? 1 : 0;
  }
  BufClearExternal(buffer);
  WORD modified = 1;
  BufTag(buffer, 1, &modified);
  CmdAfterFileOpen();
  return 1;
}

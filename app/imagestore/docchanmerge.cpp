/* The merge settings of a floating image kept in step with a view that
 * shows one channel: such a view composites only its own channel, so when
 * the user turns to another channel the floating image is stamped into
 * the image and settings for the new channel are made. */
#include "docrows.h"
#include "edit.h"
#include "docstandins.h"
#include "frame.h"
#include "standins.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* The channel index a view's channel code shows: 0 composite, 1 to 3
 * red, green, blue, 1 to 4 cyan to black. */
short ChannelIndex(short code) {
  if (code >= VIEW_CH_RED && code <= VIEW_CH_RED + 2)
    return (short)(code - VIEW_CH_RED + 1);
  if (code >= VIEW_CH_CYAN && code <= VIEW_CH_CYAN + 3)
    return (short)(code - VIEW_CH_CYAN + 1);
  return 0;
}

/* The view's document and the channel index it shows; FALSE without. */
BOOL ViewChannel(HWND view, short *doc, short *index) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return FALSE;
  *doc = v->doc;
  *index = ChannelIndex(v->channel);
  ViewUnlock(view);
  return *doc > 0;
}

} // namespace

short ViewSyncChannelMerge(UINT message, WORD command) {
  HWND view = ViewActiveWindow();
  short doc, index;
  if (!view || !ViewChannel(view, &doc, &index))
    return 0;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  const BOOL differs = d->floating > 0 && d->mergeChannel != index;
  DocUnlock(doc);
  if (!differs || CmdKeepsToolState(message, command))
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  FloatCommitAndRepaint(view, 0x8004);
  if ((d = DocLock(doc)) != nullptr) {
    if (d->mergeSettings)
      GlobalFree(d->mergeSettings);
    d->mergeSettings = 0;
    d->mergeChannel = 0;
    DocUnlock(doc);
  }
  ViewEnsureChannelMerge(view);
  return 1;
}

short ViewEnsureChannelMerge(HWND view) {
  short doc, index;
  if (!ViewChannel(view, &doc, &index) || index == 0)
    return 0;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  if (d->mergeSettings) {
    DocUnlock(doc);
    return 0;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(MERGESETTINGS));
  LPMERGESETTINGS s = block ? (LPMERGESETTINGS)GlobalLock(block) : nullptr;
  if (!s) {
    if (block)
      GlobalFree(block);
    DocUnlock(doc);
    return DOC_ERR_NOMEM;
  }
  MergeSettingsInit(s);
  s->limitChannels = (WORD)index;
  for (BYTE &flag : s->replace)
    flag = 0;
  s->replace[index - 1] = 1;
  s->madeFor[0] = d->floating;
  s->madeFor[1] = d->image;
  GlobalUnlock(block);
  d->mergeSettings = block;
  d->mergeChannel = index;
  DocUnlock(doc);
  return 1;
}

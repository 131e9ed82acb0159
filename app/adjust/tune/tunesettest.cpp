/* The Test side of the level dialogs: the scratch blocks that keep the
 * tables each Test view was computed with, the answers to the framework's
 * Test requests (compute into a Test view with the current or the stored
 * settings, bring a Test view's settings back into the dialog) and the
 * computation of one sample through WorkLut.
 *
 * A record's snapshot is the whole TuneSettings of the moment, so that the
 * framework's byte comparison with the settings after a change tells
 * exactly whether a Test view shows them; a dialog's field list names
 * what it takes back from a snapshot. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "bufstore.h"
#include "doc.h"

#include "msgbox.h"

#include <cstring>

HGLOBAL TuneTestLut1, TuneTestLut2, TuneTestLutSave, TuneTestSettingsSave;
WORD TuneTestLutWords;

namespace {

enum { REQ_TEST1 = 101, REQ_TEST2 = 102, REQ_LOAD1 = 111, REQ_LOAD2 = 112 };

HGLOBAL *Blocks[4] = {&TuneTestLut1, &TuneTestLut2, &TuneTestLutSave, &TuneTestSettingsSave};

DWORD FirstSetBytes(void) { return 2 * (DWORD)TuneTestLutWords; }

/* The first set of MapLutSet to or from a scratch block. */
void CopyFirstSet(HGLOBAL to, HGLOBAL from) {
  LPBYTE t = to ? (LPBYTE)GlobalLock(to) : nullptr;
  LPBYTE f = from ? (LPBYTE)GlobalLock(from) : nullptr;
  if (t && f)
    std::memcpy(t, f, FirstSetBytes());
  if (t)
    GlobalUnlock(to);
  if (f)
    GlobalUnlock(from);
}

WORD SnapshotBytes(void) {
  return (WORD)(TuneDlg.snapshotSize < (short)sizeof(TUNESETTINGS) ? TuneDlg.snapshotSize
                                                                   : (short)sizeof(TUNESETTINGS));
}

/* The dialog's fields of the snapshot made live, the others kept. */
void LoadFields(const TESTRECORD FAR *record, const TUNEEXCHANGE *x) {
  TUNESETTINGS s, snap;
  TuneSettingsFromLive(&s);
  std::memset(&snap, 0, sizeof snap);
  std::memcpy(&snap, record->settings, SnapshotBytes());
  for (short k = 0; k < x->fieldCount; k++) {
    const TUNEFIELD &f = x->fields[k];
    if (f.offset + f.bytes <= sizeof s)
      std::memcpy((BYTE *)&s + f.offset, (const BYTE *)&snap + f.offset, f.bytes);
  }
  TuneSettingsToLive(&s);
}

void Compute(HWND dialog, LPTESTRECORD record, HGLOBAL testLut, const TUNEEXCHANGE *x) {
  TuneTestActive = 1;
  TuneTestDoc = record->doc;
  if (record->mode == 1) {
    CopyFirstSet(testLut, MapLutSet);
    TUNESETTINGS s;
    TuneSettingsFromLive(&s);
    std::memcpy(record->settings, &s, SnapshotBytes());
  } else {
    LPBYTE save = (LPBYTE)GlobalLock(TuneTestSettingsSave);
    if (save) {
      TuneSettingsFromLive((TUNESETTINGS *)save);
      GlobalUnlock(TuneTestSettingsSave);
    }
    CopyFirstSet(TuneTestLutSave, MapLutSet);
    CopyFirstSet(MapLutSet, testLut);
    LoadFields(record, x);
  }
  x->rebuild(dialog);
  ApplyTuneToSample(x->progressText, x->label, record);
  if (record->mode == 0) {
    CopyFirstSet(MapLutSet, TuneTestLutSave);
    LPBYTE save = (LPBYTE)GlobalLock(TuneTestSettingsSave);
    if (save) {
      TuneSettingsToLive((const TUNESETTINGS *)save);
      GlobalUnlock(TuneTestSettingsSave);
    }
    x->rebuild(dialog);
  }
  TuneTestActive = 0;
}

void LoadTest(HWND dialog, const TESTRECORD FAR *record, HGLOBAL testLut, const TUNEEXCHANGE *x) {
  std::memset(&TuneSettings, 0, sizeof TuneSettings);
  std::memcpy(&TuneSettings, record->settings, SnapshotBytes());
  CopyFirstSet(MapLutSet, testLut);
  LoadFields(record, x);
  x->show(dialog);
  x->rebuild(dialog);
  TuneDlgLiveSettingsChanged();
}

} // namespace

short TuneAllocTestBlocks(BOOL single) {
  TuneFreeTestBlocks();
  const short tables = single ? 1 : TuneContext.type == 11 ? 5 : 4;
  TuneTestLutWords = (WORD)(128 * tables);
  const DWORD lutBytes = 2 * ((DWORD)TuneTestLutWords + 1);
  const DWORD sizes[4] = {lutBytes, lutBytes, lutBytes, TUNE_SETTINGS_COPY};
  for (int k = 0; k < 4; k++) {
    *Blocks[k] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[k]);
    if (!*Blocks[k]) {
      TuneFreeTestBlocks();
      ErrShowCode(0, TUNE_ERR_NOMEM, 0, 0);
      return 0;
    }
  }
  return 1;
}

void TuneFreeTestBlocks(void) {
  for (HGLOBAL *b : Blocks)
    if (*b) {
      GlobalFree(*b);
      *b = 0;
    }
}

/* Mode 0 (the stored settings) keeps the dialog's own tables and values
 * aside for the computation and puts them back afterwards, so that the
 * dialog shows what it showed before. */
BOOL TuneTestExchange(HWND dialog, WORD request, LPTESTRECORD record, const TUNEEXCHANGE *x) {
  if (!record)
    return FALSE;
  switch (request) {
  case REQ_TEST1: Compute(dialog, record, TuneTestLut1, x); return TRUE;
  case REQ_TEST2: Compute(dialog, record, TuneTestLut2, x); return TRUE;
  case REQ_LOAD1: LoadTest(dialog, record, TuneTestLut1, x); return TRUE;
  case REQ_LOAD2: LoadTest(dialog, record, TuneTestLut2, x); return TRUE;
  default: return FALSE;
  }
}

void ApplyTuneToSample(WORD progressText, WORD label, LPTESTRECORD record) {
  const short d = record->doc;
  TuneTestDoc = d;
  TUNECONTEXT copy = TuneContext;
  copy.image = DocGetAttr(d, 16);
  TuneStoreOnly = TRUE;
  ApplyTuneLut(progressText, label, &copy);
  TuneStoreOnly = FALSE;
  record->result = 0;
  LPDOCRECORD doc = DocLock(d);
  if (!doc)
    return;
  if (copy.type == DOC_INDEXED || copy.type == DOC_INDEXED16) {
    if (copy.palette && copy.palette != TuneContext.palette) {
      if (doc->palette)
        DeleteObject(doc->palette);
      doc->palette = copy.palette;
    }
  } else if (copy.image > 0 && copy.image != doc->image) {
    BufFree(doc->image);
    doc->image = copy.image;
  }
  DocUnlock(d);
}

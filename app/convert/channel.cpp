/* Image > Split To: one grayscale image per channel of an RGB or CMYK
 * image (RGB, HSB, HLS or CMYK channels; an RGB image's CMYK through the
 * colour kit), each numbered in its split group and opened in a window of
 * its own; View > Add View and Add Views for Channels. */
#include "convint.h"

#include "appinstance.h"
#include "appstate.h"
#include "cms.h"
#include "cmstable.h"
#include "color.h"
#include "doc.h"
#include "files.h"
#include "msgbox.h"
#include "status.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include <cstring>

namespace {

// Letter strings follow the channel numbers: channel n uses string 350 + n - 1, so the CMYK
// channels 10 to 13 use 359 to 362.
const UINT kIdsDash = 334, kIdsLetters = 350;
const WORD kTextSplit = 1087;
// Raised before each use, so the first group is 1 and 0 stays free to mean a document that belongs
// to no split.
short gSplitGroup;

struct Split {
  short kind, first, count; /* split kind, first channel number, documents */
};

// The channel ranges follow one another without gaps. The combine dialog computes its places from
// these numbers, so changing them here means changing them there too.
Split SplitOf(WORD id) {
  switch (id) {
  case 5121:
    return {CHAN_SPLIT_HSB, 4, 3};
  case 5122:
    return {CHAN_SPLIT_HLS, 7, 3};
  case 5123:
    return {CHAN_SPLIT_CMYK, 10, 4};
  default:
    return {CHAN_SPLIT_RGB, 1, 3};
  }
}

void TagDocs(const short *docs, const Split &s) {
  gSplitGroup++;
  for (short i = 0; i < s.count; i++)
    if (LPDOCRECORD d = DocLock(docs[i])) {
      d->userWord4 = gSplitGroup;
      d->userWord5 = s.kind;
      d->userWord6 = (short)(s.first + i);
      DocUnlock(docs[i]);
    }
}

/* Title base + number + the channel's letter; all share one number. */
HWND CreateViews(short source, const short *docs, const Split &s) {
  char base[DOC_PATH_BYTES + 8] = "", dash[8] = " - ";
  if (DocGetBaseName(base, source) <= 0) {
    // Without a base name the active window's title serves, cut at the first dash or parenthesis
    // and the blank before it: "Scan - 3R (1:1)" becomes "Scan".
    char text[121] = "";
    if (HWND view = ViewActiveWindow())
      GetWindowText(view, text, sizeof text);
    if (char *cut = std::strpbrk(text, "-(")) {
      if (cut > text && cut[-1] == ' ')
        cut--;
      *cut = 0;
    }
    lstrcpy(base, text);
  }
  LoadString(AppInstance, kIdsDash, dash, sizeof dash);
  HWND last = 0;
  for (short i = 0; i < s.count; i++) {
    char letter[8] = "", title[DOC_PATH_BYTES + 32];
    LoadString(AppInstance, (UINT)(kIdsLetters + s.first - 1 + i), letter, sizeof letter);
    // The counter is raised only after the loop, so all channels share one number: with the
    // counter at 4 each title carries 5, and the counter then becomes 5.
    wsprintf(title, "%s%s%d%s", (LPSTR)base, (LPSTR)dash, (int)(FileTitleCounter + 1), (LPSTR)letter);
    // ViewCreateForDoc is given only a title, so the document to show is passed through
    // DocCurrent.
    DocCurrent = docs[i];
    HWND view = ViewCreateForDoc(title);
    if (view)
      last = view;
    else
      DocClose(docs[i]);
  }
  FileTitleCounter++;
  return last;
}

/* The channel documents of a split, each gray and of the source's size. */
short MakeDocs(const ConvFrame &f, short count, short *docs, short *images) {
  for (short i = 0; i < count; i++) {
    docs[i] = DocCreateWithBuffer(8, f.width, f.height, 1, 4, 0, f.xRes, f.yRes, 0, DOC_GRAY);
    // On a failure the documents made so far are closed here, so the caller has to close them only
    // if this function succeeded.
    if (docs[i] < 0) {
      short r = docs[i];
      for (short k = 0; k < i; k++)
        DocClose(docs[k]);
      return r;
    }
    images[i] = DocGetAttr(docs[i], 16);
  }
  return 1;
}

/* The channels of every row of the frame's source into the documents. */
short SplitRows(ConvFrame &f, const Split &s, const short *images) {
  ROWCURSOR out[4];
  short opened = 0, r = 1;
  // A failed open leaves the loop before opened is raised, so the closing loop touches only
  // cursors that were opened.
  for (; opened < s.count && r > 0; opened++)
    if ((r = BufOpenRows(images[opened], 0, BUF_WRITEONLY, -1, &out[opened])) < 0)
      break;
  short byteToHue[256];
  BYTE hueToByte[361];
  ChanHueTables(byteToHue, hueToByte);
  short bytes = s.kind == CHAN_SPLIT_CMYK ? 4 : 3;
  for (short y = 0; y < f.height && r > 0; y++) {
    LPBYTE src = BufNextRow(&f.in), d[4] = {};
    for (short k = 0; k < s.count; k++)
      d[k] = BufNextRow(&out[k]);
    if (!src || !d[0] || !d[1] || !d[2] || (s.count == 4 && !d[3])) {
      r = CONV_ERR_READ;
      break;
    }
    for (short x = 0; x < f.width; x++, src += bytes) {
      if (s.kind == CHAN_SPLIT_HSB) {
        HSBPIXEL h;
        ColorRgbToHsbPicker(src, &h);
        // A hue outside 0 to 360 has no place in the 361-entry table and is stored as byte 0.
        d[0][x] = h.hue >= 0 && h.hue <= 360 ? hueToByte[h.hue] : 0;
        d[1][x] = (BYTE)h.sat;
        d[2][x] = (BYTE)h.bri;
      } else if (s.kind == CHAN_SPLIT_HLS) {
        HLSPIXEL h;
        ColorRgbToHls(src, &h);
        d[0][x] = h.hue >= 0 && h.hue <= 360 ? hueToByte[h.hue] : 0;
        d[1][x] = (BYTE)h.light;
        d[2][x] = (BYTE)h.sat;
      } else {
        // RGB and CMYK are copied as they stand, since the channel count equals the bytes per
        // pixel here.
        for (short k = 0; k < s.count; k++)
          d[k][x] = src[k];
      }
    }
    if (ProgressStep(y))
      r = CONV_CANCELLED;
  }
  for (short k = 0; k < opened; k++)
    BufCloseRows(&out[k]);
  return r;
}

// Makes the documents, fills them row by row, then tags them and opens their views. Negative
// results end in a message, except Esc, which returns 0 silently. The return value is the last
// view created.
LRESULT SplitDoc(short doc, const Split &s) {
  ConvFrame f{};
  short docs[4] = {}, images[4] = {};
  short r = ConvFrameBegin(f, doc);
  if (r > 0)
    r = MakeDocs(f, s.count, docs, images);
  bool made = r > 0;
  if (r > 0 && (r = BufOpenRows(f.source, 0, BUF_READ, -1, &f.in)) > 0) {
    f.inOpen = true;
    ConvFrameMeter(f, (WORD)(kTextSplit + s.kind - CHAN_SPLIT_RGB), f.height);
    r = SplitRows(f, s, images);
  }
  // Called on success and failure alike, to pair with ConvFrameBegin. The channel documents are
  // not recorded in the frame, so they are closed separately below.
  ConvFrameEnd(f, r, 0);
  if (r < 0) {
    for (short k = 0; made && k < s.count; k++)
      DocClose(docs[k]);
    return r == CONV_CANCELLED ? 0 : ErrShowCode(AppFrameWindow, r, 0, 0);
  }
  for (short k = 0; k < s.count; k++) {
    WORD tag = 1;
    BufTag(images[k], 1, &tag);
  }
  TagDocs(docs, s);
  return (LRESULT)CreateViews(doc, docs, s);
}

} // namespace

// Spreads 256 bytes over hues 0 to 359 and back, with 127 and 179 added to round. Byte 128 gives
// (45952 + 127) / 255 = 180, and hue 180 gives (45900 + 179) / 359 = 128 again. A hue step is
// finer than a byte step, so each byte survives the round trip; 360 is the same hue as 0.
void ChanHueTables(short *byteToHue, BYTE *hueToByte) {
  for (long b = 0; b < 256; b++)
    byteToHue[b] = (short)((b * 359 + 127) / 255);
  for (long h = 0; h < 360; h++)
    hueToByte[h] = (BYTE)((h * 255 + 179) / 359);
  hueToByte[360] = 0;
}

LRESULT ChanSplit(WORD id) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  return SplitDoc(ViewGetDocId(view), SplitOf(id));
}

LRESULT ChanSplitCmykViaKit(WORD id) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  BYTE device = CmsDeviceSlots.cmyk;
  if (CmsRunConvertOutputDialog(AppFrameWindow) != IDOK)
    return 0;
  // The dialog may have changed the CMYK device, and only then is the table loaded again, before
  // the conversion starts.
  if (CmsDeviceSlots.cmyk != device)
    CmsLoadCmykTable(TRUE);
  DocUndoSetState(UNDO_OP_BEGIN);
  /* The kit's CMYK of the whole image, split as a CMYK image's. */
  short cmyk = ConvRgbToCmykDocument(ViewGetDocId(view));
  if (cmyk < 0)
    return cmyk == CONV_CANCELLED ? 0 : ErrShowCode(AppFrameWindow, cmyk, 0, 0);
  // The channels have buffers of their own, so the intermediate CMYK document can be closed
  // straight after the split, whatever its outcome.
  LRESULT r = SplitDoc(cmyk, SplitOf(id));
  DocClose(cmyk);
  return r;
}

LRESULT ChanRunCommand(HWND, WORD id) {
  HWND view = ViewActiveWindow();
  // Only a source that is not CMYK already needs the kit; a CMYK document falls through to the
  // plain split without the output dialog.
  if (id == 5123 && view && ViewGetDocType(view) != DOC_CMYK)
    return ChanSplitCmykViaKit(id);
  if (id >= 5120 && id <= 5123) {
    DocUndoSetState(UNDO_OP_BEGIN);
    return ChanSplit(id);
  }
  if (id >= 5136 && id <= 5139)
    return ChanCombineCommand(id);
  CmdSelectChannel(view, id);
  return 0;
}

// Command 24592 adds one view showing the same channel as the active one. Any other command adds
// one view per colour channel, selecting 2 to 4 for RGB and 11 to 14 for CMYK; other document
// types get none.
void ChanAddViews(WORD id) {
  HWND active = ViewActiveWindow();
  if (!active)
    return;
  short doc = ViewGetDocId(active), type = ViewGetDocType(active);
  char title[128] = "";
  GetWindowText(active, title, sizeof title);
  if (id == 24592) {
    short channel = ViewGetInfo(active, 19);
    DocCurrent = doc;
    if (HWND v = ViewCreateForDoc(title)) {
      ViewSetChannel(v, channel);
      ViewUpdateTitle(v);
    }
    return;
  }
  short first = type == DOC_RGB ? 2 : type == DOC_CMYK ? 11 : 0, count = type == DOC_RGB ? 3 : 4;
  if (!first)
    return;
  for (short k = 0; k < count; k++) {
    DocCurrent = doc;
    HWND v = ViewCreateForDoc(title);
    // VIEW_QUEUED is a marker and not a window that could take a channel, so it is skipped like a
    // failure.
    if (!v || v == VIEW_QUEUED)
      continue;
    ViewSetChannel(v, (short)(first + k));
    ViewUpdateTitle(v);
  }
  // Brings the view the command started from back to the front after the new ones were created.
  if (IsWindow(AppMdiClient))
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)active, 0);
}

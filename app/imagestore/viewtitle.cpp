/* View titles: the caption of an image view is its name (the window text
 * before its first '('), the channel shown by a single-channel view, the
 * zoom ratio " (n:1)" or " (1:n)" unless the window is iconic, and the
 * edited region of a partial edit. Auxiliary views put their ratio on the
 * caption of the window they sit in. */
#include "zoom.h"

#include "clip.h"
#include "docstandins.h"
#include "palwin.h"
#include "standins.h"
#include "strslots.h"
#include "view.h"
#include "viewctl.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

const short kTitleMax = 120;  /* the base of a title */
const UINT kRatioText = 331;  /* " (%d:%d)" */
const UINT kRegionText = 414; /* " [(%d,%d)-(%d,%d)]" */

const char *const kRgbChannels[] = {"Red", "Green", "Blue"};
const char *const kCmykChannels[] = {"Cyan", "Magenta", "Yellow", "Black"};

/* The zoom ratio suffix of the view into text (of room for 32). */
void RatioSuffix(HWND view, LPSTR text) {
  short mode = ViewGetInfo(view, 8), factor = ViewGetInfo(view, 9);
  short a = 1, b = 1;
  if (mode == ZOOM_MAGNIFY)
    a = factor;
  else if (mode == ZOOM_REDUCE)
    b = factor;
  wsprintf(text, SlotText(kRatioText), a, b);
}

/* The name of the single channel the view shows, null for a composite. */
const char *ChannelName(HWND view) {
  short index = ViewGetChannel(view);
  if (index < 0)
    return nullptr;
  short type = ViewGetDocType(view);
  if (type == DOC_RGB && index < 3)
    return kRgbChannels[index];
  if (type == DOC_CMYK && index < 4)
    return kCmykChannels[index];
  return nullptr;
}

/* Appends src to text of size bytes, cutting it to fit. */
void Append(LPSTR text, short size, LPCSTR src) {
  size_t used = std::strlen(text);
  if (used + 1 >= (size_t)size)
    return;
  lstrcpyn(text + used, src, (int)(size - used));
}

} // namespace

void ViewTitleCutParen(LPSTR text) {
  char *paren = std::strchr(text, '(');
  if (paren)
    *paren = 0;
}

void ViewTitleTrimRight(LPSTR text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ')
    text[--n] = 0;
}

short ViewTitleBase(HWND view, LPSTR text, short size) {
  if (size < 1)
    return 0;
  if (size > kTitleMax + 1)
    size = kTitleMax + 1;
  text[0] = 0;
  GetWindowText(view, text, size);
  ViewTitleCutParen(text);
  ViewTitleTrimRight(text);
  if (const char *name = ChannelName(view)) {
    char channel[16];
    wsprintf(channel, "(%s)", name);
    Append(text, size, channel);
  }
  return (short)std::strlen(text);
}

short ViewSetAuxTitle(HWND window, HWND source) {
  if (!IsWindow(window) || !IsWindow(source))
    return 0;
  char text[kTitleMax + 40] = "";
  GetWindowText(window, text, kTitleMax + 1);
  ViewTitleCutParen(text);
  ViewTitleTrimRight(text);
  char ratio[32];
  RatioSuffix(source, ratio);
  Append(text, sizeof text, ratio);
  SetWindowText(window, text);
  return 1;
}

short ViewUpdateAuxTitle(void) { return ViewSetAuxTitle(ClipPreviewDialog, ClipPreviewView); }

short ViewUpdateTitle(HWND view) {
  if (ZoomTitlesHeld || !IsWindow(view))
    return 0;
  if (view == ColorPaletteView) {
    PalUpdateTitle();
    return 1;
  }
  if (view == ViewPadView)
    return ViewSetAuxTitle(ViewPadWindow, view);
  if (IsWindow(ClipPreviewDialog))
    return ViewUpdateAuxTitle();
  short doc = ViewGetDocId(view);
  if (doc <= 0)
    return 0;
  char text[kTitleMax + 80];
  ViewTitleBase(view, text, kTitleMax + 1);
  if (!IsIconic(view)) {
    char suffix[48];
    RatioSuffix(view, suffix);
    Append(text, sizeof text, suffix);
    LPDOCRECORD d = DocLock(doc);
    if (d) {
      if (d->partialWhole > 0) {
        wsprintf(suffix, SlotText(kRegionText), d->partialLeft, d->partialTop, d->partialRight, d->partialBottom);
        Append(text, sizeof text, suffix);
      }
      DocUnlock(doc);
    }
  }
  SetWindowText(view, text);
  short low, high;
  ZoomUpdateControls(&low, &high);
  return 1;
}

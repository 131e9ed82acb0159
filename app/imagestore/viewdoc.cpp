/* What a view shows of its document: the document's buffers, its type, the
 * type the view displays (one channel of a colour image is shown as gray),
 * the channel's index and the pixel layout the renderers read. */
#include "view.h"

namespace {

/* The channel's index within its pixel: 0..2 for red, green, blue, 0..3
 * for cyan, magenta, yellow, black; -1 for a composite. */
short ChannelIndex(short code) {
  if (code >= VIEW_CH_RED && code < VIEW_CH_RED + 3)
    return (short)(code - VIEW_CH_RED);
  if (code >= VIEW_CH_CYAN && code < VIEW_CH_CYAN + 4)
    return (short)(code - VIEW_CH_CYAN);
  return -1;
}

/* The window's document and channel code; false without a record or a
 * document. */
bool ViewDocAndChannel(HWND window, short *doc, short *channel) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return false;
  *doc = v->doc;
  *channel = v->channel;
  ViewUnlock(window);
  return DocCheckId(*doc) == 0;
}

/* The document's type; 0 when it cannot be read. */
short DocTypeOf(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  short type = d->type;
  DocUnlock(doc);
  return type;
}

} // namespace

short ViewGetDocImages(HWND window, short FAR *doc, short FAR *image, short FAR *floating, short FAR *mask) {
  short id, channel;
  if (!ViewDocAndChannel(window, &id, &channel))
    return DOC_ERR_INVALID;
  LPDOCRECORD d = DocLock(id);
  if (!d)
    return DOC_ERR_INVALID;
  if (doc)
    *doc = id;
  if (image)
    *image = d->image;
  if (floating)
    *floating = d->floating;
  if (mask)
    *mask = d->mask;
  DocUnlock(id);
  return 1;
}

short ViewGetDocType(HWND window) {
  short doc, channel;
  if (!ViewDocAndChannel(window, &doc, &channel))
    return DOC_ERR_INVALID;
  short type = DocTypeOf(doc);
  return type ? type : DOC_ERR_INVALID;
}

short ViewGetDisplayType(HWND window) {
  short doc, channel;
  if (!ViewDocAndChannel(window, &doc, &channel))
    return 0;
  short type = DocTypeOf(doc);
  if ((type == DOC_RGB || type == DOC_CMYK) && ChannelIndex(channel) >= 0)
    return DOC_GRAY;
  return type;
}

short ViewGetChannel(HWND window) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return -1;
  short channel = v->channel;
  ViewUnlock(window);
  return ChannelIndex(channel);
}

short ViewSetChannel(HWND window, short channel) {
  LPVIEWRECORD v = ViewLock(window);
  if (!v)
    return DOC_ERR_INVALID;
  v->channel = channel;
  ViewUnlock(window);
  return 1;
}

short ViewGetPixelLayout(HWND window, short FAR *type, short FAR *displayType, short FAR *channel,
                         short FAR *bytesPerPixel) {
  short doc, code;
  if (!ViewDocAndChannel(window, &doc, &code))
    return DOC_ERR_INVALID;
  short t = DocTypeOf(doc);
  if (t == DOC_INDEXED16)
    t = DOC_INDEXED;
  short index = ChannelIndex(code);
  bool colour = t == DOC_RGB || t == DOC_CMYK;
  if (type)
    *type = t;
  if (displayType)
    *displayType = colour && index >= 0 ? DOC_GRAY : t;
  if (channel)
    *channel = colour && index >= 0 ? index : 0;
  if (bytesPerPixel)
    *bytesPerPixel = t == DOC_RGB ? 3 : t == DOC_CMYK ? 4 : 1;
  return 1;
}

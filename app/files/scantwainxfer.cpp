/* Transferring the pending images on MSG_XFERREADY: by the current
 * mechanism, the image information checked before a memory transfer,
 * and every image's end; new document windows of transferred images. */
#include "scan.h"

#include "appinstance.h"
#include "bufstore.h"
#include "doc.h"
#include "files.h"
#include "frame.h"
#include "msgbox.h"
#include "viewwnd.h"

namespace {

// Upper limit for both the pixel width and the widened row in bytes; it also keeps the width
// within the short that BufCreate takes.
constexpr long kMaxRowBytes = 32000;
constexpr UINT IDS_UNTITLED = 6;

/* DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER: the images still to come,
 * 0 when the call fails. */
TW_UINT16 EndImage(void) {
  TW_PENDINGXFERS pending{};
  if (TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, (TW_MEMREF)&pending) != TWRC_SUCCESS)
    return 0;
  // TWAIN may answer 0xFFFF when more images may follow but their number is unknown; being
  // nonzero, it keeps the transfer loop going.
  return pending.Count;
}

/* The image information of a memory transfer and its checks; the message
 * of a refusal, 0 when the image can be read. */
UINT CheckImageInfo(void) {
  TwainStateRec &s = TwainState;
  TW_IMAGEINFO &info = s.info;
  // The length is later cast to short for BufCreate, hence the 0x7FFF limit.
  if (TwainCall(&TwainSourceIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, (TW_MEMREF)&info) != TWRC_SUCCESS ||
      info.ImageWidth <= 0 || info.ImageLength <= 0 || info.ImageLength > 0x7FFF)
    return TWAIN_MSG_FAILED;
  s.docType = TwainDocType(&info);
  if (!s.docType)
    return TWAIN_MSG_PIXELTYPE;
  if (info.Compression != TWCP_NONE)
    return TWAIN_MSG_COMPRESSED;
  // RGB counts three bytes a pixel: a width of 10666 gives 31998 and passes, 10667 gives 32001 and
  // is refused. Other types count one byte a pixel, even black and white.
  const long row = info.PixelType == TWPT_RGB ? 3L * info.ImageWidth : info.ImageWidth;
  if (info.ImageWidth > kMaxRowBytes || row > kMaxRowBytes)
    return TWAIN_MSG_TOOWIDE;
  // The planar copy moves one byte per sample without conversion, so each plane must have 8 bits.
  if (info.SamplesPerPixel > 1 && info.Planar &&
      (info.BitsPerSample[0] != 8 || info.BitsPerSample[1] != 8 || info.BitsPerSample[2] != 8))
    return TWAIN_MSG_CHUNKYONLY;
  return 0;
}

/* One image by memory; 1 done, 0 failed. */
short MemoryImage(HWND owner) {
  const UINT refused = CheckImageInfo();
  if (refused) {
    TwainMessage(refused);
    return 0;
  }
  const TW_IMAGEINFO &info = TwainState.info;
  // A source with quirk 1 takes the chunky path even when it reports planar data.
  if (info.SamplesPerPixel > 1 && info.Planar && TwainState.quirk != 1)
    return TwainPlanarTransfer(owner);
  return TwainMemoryTransfer(owner);
}

/* One image by the mechanism; 1 done, 0 failed (message shown). */
short OneImage(HWND owner) {
  switch (TwainState.mechanism) {
  case TWSX_NATIVE:
    if (TwainNativeTransfer(owner))
      return 1;
    break;
  case TWSX_FILE:
    // A failed file transfer is retried natively for the same image. A cancelled one returns 1 and
    // so is not retried.
    if (TwainFileTransfer(owner) || TwainNativeTransfer(owner))
      return 1;
    break;
  case TWSX_MEMORY:
    return MemoryImage(owner);
  default:
    break;
  }
  TwainMessage(TWAIN_MSG_FAILED);
  return 0;
}

} // namespace

short TwainDocType(const TW_IMAGEINFO *info) {
  switch (info->PixelType) {
  case TWPT_BW:
    return DOC_BW;
  case TWPT_GRAY:
    return info->BitsPerPixel == 8 || info->BitsPerPixel == 4 ? DOC_GRAY : 0;
  case TWPT_RGB:
    // Three-bit RGB becomes palette indices 0 to 7, one byte a pixel, so it is an indexed document
    // rather than an RGB one.
    if (info->BitsPerPixel == 3)
      return DOC_INDEXED16;
    return info->BitsPerPixel == 24 || info->BitsPerPixel == 18 || info->BitsPerPixel == 12 ? DOC_RGB : 0;
  case TWPT_PALETTE:
    return info->BitsPerPixel == 8 ? DOC_INDEXED : info->BitsPerPixel == 4 ? DOC_INDEXED16 : 0;
  default:
    return 0;
  }
}

short TwainTransferImages(HWND owner) {
  TwainStateRec &s = TwainState;
  TW_UINT32 value = 0;
  if (!TwainGetCapability(ICAP_XFERMECH, MSG_GETCURRENT, &value)) {
    EndImage();
    return 0;
  }
  s.mechanism = (TW_UINT16)value;
  // Chocolate is assumed when the source does not answer; only vanilla makes the row conversion
  // invert 1-bit data.
  s.flavour = TwainGetCapability(ICAP_PIXELFLAVOR, MSG_GET, &value) ? (TW_UINT16)value : (TW_UINT16)TWPF_CHOCOLATE;
  for (;;) {
    // Reset for each image, so the warning about too many columns appears at most once per image.
    s.columnsShown = FALSE;
    if (!OneImage(owner)) {
      EndImage();
      return 0;
    }
    if (EndImage() == 0)
      return 1;
  }
}

// Takes over the image and palette: if no document can be made, both are released here, so callers
// must not free them after a failure.
short TwainNewDocument(HWND owner, short image, short resolution, short type, HPALETTE palette) {
  const short doc = DocCreate(image, (float)resolution, (float)resolution, 0, type);
  if (doc <= 0) {
    BufFree(image);
    if (palette)
      DeleteObject(palette);
    ErrShowCode(TwainState.sourceWindow ? TwainState.sourceWindow : owner, doc < 0 ? doc : (short)-1, 0, 0);
    return 0;
  }
  if (palette)
    DocSetPalette(doc, palette);
  char format[64] = "Untitled - %d", title[80];
  LoadString(AppInstance, IDS_UNTITLED, format, sizeof format);
  wsprintf(title, format, (int)(FileTitleCounter + 1));
  // Set before the view is made, since ViewCreateForDoc is passed only the title.
  DocCurrent = doc;
  HWND view = ViewCreateForDoc(title);
  if (!view) {
    DocClose(doc);
    return 0;
  }
  // Advanced only once the view exists, so a failed attempt does not use up a number.
  FileTitleCounter++;
  ScanMarkAcquired(view);
  CmdAfterFileOpen();
  return 1;
}

HPALETTE TwainGetPalette(void) {
  TW_PALETTE8 source{};
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } lp{0x300, 0, {}};
  if (TwainCall(&TwainSourceIdentity, DG_IMAGE, DAT_PALETTE8, MSG_GET, (TW_MEMREF)&source) == TWRC_SUCCESS &&
      source.PaletteType == TWPA_RGB && source.NumColors > 0 && source.NumColors <= 256) {
    lp.count = source.NumColors;
    for (int i = 0; i < source.NumColors; i++) {
      const TW_ELEMENT8 &e = source.Colors[i];
      // Colours are placed by their own Index, not their position in the list. With 16 colours an
      // Index of 20 is skipped, and a slot no colour names stays black.
      if (e.Index < lp.count)
        lp.entries[e.Index] = PALETTEENTRY{e.Channel1, e.Channel2, e.Channel3, 0};
    }
  } else {
    // Without a usable RGB palette from the source, the system's default entries are used, and the
    // count is however many were copied.
    lp.count = (WORD)GetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), 0, 256, lp.entries);
  }
  return CreatePalette((const LOGPALETTE *)&lp);
}

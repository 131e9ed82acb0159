/* Loading a palette file of either kind into a palette image: a binary
 * palette image file of the image's class is read whole (resampled when
 * its size differs), a text palette file is drawn as a swatch grid. A
 * file that ends early leaves the image as it was. */
#include "pal.h"

#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "palwin.h"
#include "resample.h"

namespace {

const WORD kMsgOtherClass = 147;

short ClassOfDepth(short bytes) {
  return bytes == 1 ? PAL_CLASS_GRAY : bytes == 3 ? PAL_CLASS_RGB : bytes == 4 ? PAL_CLASS_CMYK : PAL_CLASS_NONE;
}

// Low byte first. A stored value above 32767 turns negative, as 0xFFFF does to -1, and LoadBinary
// then refuses it as a size.
short Word(const BYTE *header, int at) { return (short)(header[at] | (header[at + 1] << 8)); }

/* The file's rows into a new image of its size; -57 when the file ends
 * before the last row. */
short ReadRows(HFILE file, short width, short height, short bytes, short *made) {
  *made = 0;
  short image = BufCreate((short)(bytes * 8), width, height, 1, 4, 0);
  if (image <= 0)
    return image;
  // Must match the padding of WriteImage in palfile.cpp: a gray row of 5 pixels takes 8 bytes in
  // the file, of which 5 are copied.
  UINT rowBytes = ((UINT)width * bytes + 3) & ~3u;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rowBytes);
  LPBYTE row = block ? (LPBYTE)GlobalLock(block) : nullptr;
  ROWCURSOR out;
  // The cursor is opened only once the row block exists, so BufCloseRows runs just when there is a
  // cursor to close.
  short r = row && BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out) == 1 ? 1 : PAL_ERR_NOMEM;
  if (r == 1) {
    for (short y = 0; y < height && r == 1; y++) {
      LPBYTE t = BufNextRow(&out);
      if (!t)
        r = PAL_ERR_NOMEM;
      else if (_lread(file, row, rowBytes) != rowBytes)
        r = PAL_ERR_ILLEGAL;
      else
        MemCopyHuge(t, row, (LONG)width * bytes);
    }
    BufCloseRows(&out);
  }
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  // A partly read image is freed here; a complete one belongs to the caller.
  if (r != 1) {
    BufFree(image);
    return r;
  }
  *made = image;
  return 1;
}

short LoadBinary(short image, short cls, HFILE file, const BYTE *header, BOOL report, HWND owner) {
  if (Word(header, PAL_HDR_CLASS) != cls) {
    if (report)
      MsgBoxById(owner, kMsgOtherClass, 0, 0);
    // Returning 0 rather than a negative code keeps PalLoadPaletteImage from showing a second
    // message.
    return 0;
  }
  short width = Word(header, PAL_HDR_WIDTH), height = Word(header, PAL_HDR_HEIGHT);
  if (width <= 0 || height <= 0)
    return PAL_ERR_ILLEGAL;
  short w, h, bytes;
  BufGetSize(image, &w, &h, &bytes);
  short read;
  // The rows go into a separate image, so the target is untouched until the whole file has been
  // read. Its depth fits the file because the classes were found equal above.
  short r = ReadRows(file, width, height, bytes, &read);
  if (r != 1)
    return r;
  if (w == width && h == height) {
    r = BufCopyInto(image, read);
  } else {
    // The previous mode is put back afterwards, so a caller that had already set it keeps its
    // setting.
    WORD quiet = ResampleQuietMode;
    ResampleQuietMode = 1;
    r = ResampleImage(read, image, cls);
    ResampleQuietMode = quiet;
  }
  BufFree(read);
  if (r == 1)
    return 1;
  // A result that is neither 1 nor negative becomes an error code, so that it can be reported.
  return r < 0 ? r : (short)PAL_ERR_NOMEM;
}

short LoadText(short image, HFILE file, short separatorMode) {
  short columns, rows, count;
  HGLOBAL colours;
  short r = PalReadTextFile(file, &columns, &rows, &colours, &count);
  if (r != 1)
    return r;
  const BYTE *rgb = (const BYTE *)GlobalLock(colours);
  // Mode 2 draws the separators with byte 0xFF, other nonzero modes with 0, and mode 0 draws none.
  r = PalFillFromColours(image, columns, rows, count, rgb, separatorMode, separatorMode == 2 ? 0xFF : 0);
  GlobalUnlock(colours);
  GlobalFree(colours);
  return r;
}

} // namespace

short PalLoadPaletteImage(short image, LPCSTR name, short separatorMode, BOOL report) {
  short width, height, bytes;
  if (BufGetSize(image, &width, &height, &bytes) != 1)
    return 0;
  // The image's depth decides which class of binary file is accepted.
  short cls = ClassOfDepth(bytes);
  if (cls == PAL_CLASS_NONE)
    return 0;
  HWND owner = GetActiveWindow();
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HFILE file;
  OFSTRUCT of;
  BYTE header[PAL_HEADER_BYTES];
  short r = PalOpenFile(name, &file, &of, header);
  if (r == 1) {
    r = LoadBinary(image, cls, file, header, report, owner);
    if (r == 1)
      PalSetFileName(of.szPathName, cls);
  } else if (r == PAL_ERR_UNKNOWN) {
    r = LoadText(image, file, separatorMode);
    // A text list clears the class's file name, whereas a binary file becomes the name shown.
    if (r == 1)
      PalSetFileName("", cls);
  }
  // PalOpenFile leaves the file open for a text list too, so the handle decides, not the result.
  if (file != HFILE_ERROR)
    _lclose(file);
  SetCursor(cursor);
  if (r == 1) {
    // The image now matches what was loaded, so it counts as unmodified.
    WORD unmodified = 0;
    BufTag(image, 1, &unmodified);
    PalRefreshWindow();
    return 1;
  }
  if (r < 0 && report)
    ErrShowCode(owner, r, 0, 0);
  return 0;
}

/* Writing: the save choice kept in the FileData's tail, the codec block
 * for the image's type, and FILEWRITE's band loop from the host's rows
 * into the codec and through the PUT call-back into the file. */
#include "jpeg.h"

#include "pixrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

/* The quality factor of each level 1..100: level 1 keeps the most detail. */
const BYTE kLevelFactors[100] = {
    5,   5,   5,   6,   6,   6,   7,   7,   7,   8,   8,   8,   9,   9,   10,  10,  10,  11,  11,  12,
    12,  12,  13,  13,  13,  14,  14,  15,  15,  16,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,
    26,  27,  28,  29,  30,  32,  33,  34,  35,  37,  38,  39,  40,  42,  43,  44,  46,  47,  48,  50,
    52,  54,  57,  60,  62,  65,  67,  70,  73,  75,  77,  79,  81,  83,  85,  87,  91,  94,  97,  100,
    104, 109, 115, 122, 129, 136, 143, 150, 157, 164, 173, 182, 191, 200, 209, 218, 227, 236, 245, 255,
};


/* Sampling factors of components 0..3 of each option. */
const WORD kOptionH[JPEG_OPT_COUNT][4] = {{1, 1, 1, 0}, {2, 1, 1, 0}, {2, 1, 1, 0}, {1, 0, 0, 0}, {2, 1, 1, 2}, {1, 1, 1, 1}};
const WORD kOptionV[JPEG_OPT_COUNT][4] = {{1, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0}, {1, 0, 0, 0}, {2, 1, 1, 2}, {1, 1, 1, 1}};

/* The block's fields that depend on the record, as both preparation and
 * FILEWRITE set them. */
void FillCompressBlock(const FILEDATA &fd) {
  APPJEPSETDEFAULTCOMPRESS(&gJpegParams);
  gJpegParams.densityUnits = 1;
  gJpegParams.xDensity = (WORD)(((DWORD)fd.Image.XResolution + 5000) / 10000);
  gJpegParams.yDensity = (WORD)(((DWORD)fd.Image.YResolution + 5000) / 10000);
  gJpegParams.width = fd.Image.Width;
  gJpegParams.height = fd.Image.Height;
  gJpegParams.putProc = 0;
  gJpegParams.writeMarkerProc = 0;
  gJpegParams.restartInterval = 0;
}

/* Layout fields of a type; FALSE for a type the plug-in does not write. */
BOOL SetTypeFields(FioType type, WORD *bytesPerPixel) {
  JpegParams &p = gJpegParams;
  switch (type) {
  case FIO_GRAY: p.pixelLayout = 1, p.colourModel = 1, *bytesPerPixel = 1; break;
  case FIO_TRUECOLOR: p.pixelLayout = 0, *bytesPerPixel = 3; break;
  case FIO_CMYK: p.pixelLayout = 2, p.colourModel = 3, *bytesPerPixel = 4; break;
  default: return FALSE;
  }
  for (WORD c = 0; c < 4; c++) {
    p.componentBits[c] = c < *bytesPerPixel ? 8 : 0;
    p.componentPadBits[c] = 0;
  }
  return TRUE;
}

/* Asks the codec for each of the options first..last; the status of the
 * first when none is supported. */
short QueryOptions(WORD first, WORD last) {
  short firstStatus = 0;
  bool any = false;
  for (WORD o = first; o <= last; o++) {
    JpegSetOption(gJpegParams, o);
    short s = APPJEPQUERYSUPPORT(1, &gJpegParams);
    gJpegOptionSupported[o] = s == JEP_OK;
    any |= s == JEP_OK;
    if (o == first)
      firstStatus = s;
  }
  return any ? 0 : firstStatus;
}

short WriteFail(WORD detail, short id) { return JpegReport(JPEG_MOD_WRITE, 7, detail, id); }

} // namespace

WORD gJpegLevel, gJpegOption;
WORD gJpegOptionSupported[6];

void JpegSetOption(JpegParams &p, WORD option) {
  memcpy(p.hSampling, kOptionH[option], sizeof p.hSampling);
  memcpy(p.vSampling, kOptionV[option], sizeof p.vSampling);
}

WORD JpegLevelFactor(WORD level) { return kLevelFactors[(level < 1 ? 1 : level > 100 ? 100 : level) - 1]; }

void JpegLoadSaveChoice(HGLOBAL fileData) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  gJpegLevel = 15;
  gJpegOption = JPEG_OPT_GRAY;
  if (!fd)
    return;
  FioType type = fd->Image.Type;
  gJpegOption = type == FIO_TRUECOLOR ? JPEG_OPT_YUV422 : type == FIO_CMYK ? JPEG_OPT_CMYK4114 : JPEG_OPT_GRAY;
  const JpegParams *tail = (const JpegParams *)PlugTail(fileData, fd, JPEG_TAIL_SIZE);
  if (tail) {
    WORD h = tail->hSampling[0], v = tail->vSampling[0];
    if (type == FIO_TRUECOLOR && h == 2 && v == 2)
      gJpegOption = JPEG_OPT_YUV411;
    else if (type == FIO_TRUECOLOR && h == 1 && v == 1)
      gJpegOption = JPEG_OPT_NONE;
    else if (type == FIO_CMYK && h == 1 && v == 1)
      gJpegOption = JPEG_OPT_CMYKNONE;
    gJpegLevel = 100;
    for (WORD l = 1; l <= 100; l++) {
      if (kLevelFactors[l - 1] >= tail->quality) {
        gJpegLevel = l;
        break;
      }
    }
  }
  GlobalUnlock(fileData);
}

short JpegPrepareCompress(HGLOBAL fileData) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PLUG_MSG_BADPARAM;
  FillCompressBlock(*fd);
  FioType type = fd->Image.Type;
  GlobalUnlock(fileData);
  memset(gJpegOptionSupported, 0, sizeof gJpegOptionSupported);
  WORD bpp;
  if (!SetTypeFields(type, &bpp))
    return PLUG_MSG_NOWRITETYPE;
  if (type == FIO_GRAY) {
    JpegSetOption(gJpegParams, JPEG_OPT_GRAY);
    gJpegOptionSupported[JPEG_OPT_GRAY] = APPJEPQUERYSUPPORT(1, &gJpegParams) == JEP_OK;
    return gJpegOptionSupported[JPEG_OPT_GRAY] ? 0 : JPEG_MSG_NOGRAYCOMPRESS;
  }
  return type == FIO_TRUECOLOR ? QueryOptions(JPEG_OPT_NONE, JPEG_OPT_YUV411) : QueryOptions(JPEG_OPT_CMYK4114, JPEG_OPT_CMYKNONE);
}

short KFJPEGFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  if (!request || !callback)
    return WriteFail(1, PLUG_MSG_BADPARAM);
  JpegLoadSaveChoice(fileData);
  short r = JpegPrepareCompress(fileData);
  if (r)
    return WriteFail(1, r);
  if (!gJpegOptionSupported[gJpegOption]) {
    gJpegOption = JPEG_OPT_CMYK4114;
    for (WORD o = JPEG_OPT_NONE; o <= JPEG_OPT_GRAY; o++) {
      if (gJpegOptionSupported[o]) {
        gJpegOption = o;
        break;
      }
    }
  }
  LPFILEDATA fd = PlugLockFileData(fileData);
  bool hasTail = fd && PlugTail(fileData, fd, JPEG_TAIL_SIZE);
  if (fd)
    GlobalUnlock(fileData);
  if (!hasTail && !PlugResizeFileData(fileData, JPEG_TAIL_SIZE))
    return WriteFail(2, PLUG_MSG_NOGLOBALMEM);
  if (!JpegIoBufferAlloc(file))
    return WriteFail(3, PLUG_MSG_NOGLOBALMEM);

  fd = (LPFILEDATA)GlobalLock(fileData);
  FillCompressBlock(*fd);
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  GlobalUnlock(fileData);
  gJpegParams.quality = JpegLevelFactor(gJpegLevel);
  gJpegParams.putProc = JepFarRef(JEPDEFPUTCOMPRESSEDFUNCTION);
  WORD bpp = 0;
  short result = 1;
  bool started = false, finished = false;
  HGLOBAL hPointers = 0, blocks = 0;
  LPBYTE FAR *rows = nullptr;
  if (!SetTypeFields(type, &bpp)) {
    result = WriteFail(4, PLUG_MSG_NOWRITETYPE);
  } else {
    JpegSetOption(gJpegParams, type == FIO_GRAY ? (WORD)JPEG_OPT_GRAY : gJpegOption);
    gJpegParams.bandWidth = 0xFFFF;
    gJpegParams.bandHeight = 16;
    gJpegParams.restartInterval = 0;
    short status = APPJEPCOMPRESSBUFFINIT(&gJpegParams);
    if (status < 0)
      result = WriteFail(5, status);
    else
      started = true;
  }
  WORD bandWidth = gJpegParams.bandWidth, bandHeight = gJpegParams.bandHeight;
  if (result == 1) {
    hPointers = GlobalAlloc(GHND, ((DWORD)bandHeight + 1) * sizeof(LPBYTE));
    rows = hPointers ? (LPBYTE FAR *)GlobalLock(hPointers) : nullptr;
    if (!rows)
      result = WriteFail(6, PLUG_MSG_NOGLOBALMEM);
  }
  if (result == 1 && (blocks = JpegRowBlocksAlloc(bandWidth, bandHeight, bpp, rows)) == 0)
    result = WriteFail(7, PLUG_MSG_NOGLOBALMEM);
  bool cmyk = type == FIO_CMYK;
  WORD rect[4] = {0, 0, (WORD)(bandWidth - 1), (WORD)(bandHeight - 1)};
  while (result == 1 && rect[2] >= rect[0]) {
    WORD w = (WORD)(rect[2] - rect[0] + 1), h = (WORD)(rect[3] - rect[1] + 1);
    if (h > bandHeight || w > bandWidth) {
      result = WriteFail(9, JEPERR_BANDSIZE);
      break;
    }
    WORD flags = rect[0] == 0 && rect[1] == 0 ? FIO_ROW_MAIN | FIO_ROW_FIRST : FIO_ROW_MAIN;
    if (rect[3] + 1ul >= height && rect[2] + 1ul >= width)
      flags |= FIO_ROW_LAST;
    LPBYTE FAR *src = callback(request, rect[0], rect[1], w, h, flags, cmyk ? -2 : -1, cmyk ? FIO_CH_CMYK : FIO_CH_COLOR);
    if (src == FIO_WRITE_CANCELLED) {
      result = -1;
      break;
    }
    bool given = src != FIO_WRITE_FAILED;
    for (WORD i = 0; given && i < h; i++)
      given = src[i] != nullptr;
    if (!given) {
      result = WriteFail(PLUG_DETAIL_HOSTROWS, PLUG_MSG_NOGLOBALMEM);
      break;
    }
    for (WORD i = 0; i < h; i++) {
      if (bpp == 3)
        PixCopySwapRB24(src[i], rows[i], w);
      else
        memcpy(rows[i], src[i], (size_t)w * bpp);
    }
    short status = APPJEPCOMPRESSBUFF(rows, rect);
    if (status != JEP_OK) {
      finished = true;
      result = WriteFail(9, status);
    } else if (rect[2] < rect[0]) {
      finished = true;
    }
  }
  fd = (LPFILEDATA)GlobalLock(fileData);
  fd->HasMainImage = 1;
  fd->Compression = FIO_COMP_JPEG;
  memcpy((LPBYTE)fd + FILEDATA_SIZE, &gJpegParams, sizeof gJpegParams);
  GlobalUnlock(fileData);
  if (started && !finished)
    APPJEPABORT();
  JpegRowBlocksFree(blocks);
  if (hPointers) {
    GlobalUnlock(hPointers);
    GlobalFree(hPointers);
  }
  JpegIoBufferFree();
  return result;
}

/* The image triplets of a source holding an image: its information, the
 * memory transfer block by block (chunky, or plane after plane of red,
 * green and blue), the native transfer of a packed DIB, the file transfer
 * of a BMP file, the palette, and the pending transfers that end each
 * image. A block never writes past the application's buffer, whatever a
 * table's script claims. */
#include "source.h"
#include "tablesrc.h"

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <algorithm>
#include <cstring>

namespace tw {
namespace {

/* The preferred memory block: whole rows of about 32 KB. */
constexpr TW_UINT32 kPreferredBlock = 32768;

// Hands out the next strip and advances nextRow and plane, so each call must be followed by one
// delivery. With 100-byte rows and a 350-byte buffer, fit is 3: an image of 8 rows goes out as 3,
// 3 and 2 rows.
TableBlock NextAutoBlock(OpenSource *src, TW_UINT32 length, int *rc) {
  const ScanImage &im = src->image;
  TableBlock b;
  TW_UINT32 fit = im.rowBytes ? (TW_UINT32)(length / im.rowBytes) : 0;
  TW_INT32 left = im.height - src->nextRow;
  b.y = (TW_UINT32)src->nextRow;
  b.columns = (TW_UINT32)im.width;
  b.rows = std::min<TW_UINT32>(fit, (TW_UINT32)std::max(left, 0));
  b.bytesPerRow = (TW_UINT32)im.rowBytes;
  b.plane = src->plane;
  src->nextRow += (TW_INT32)b.rows;
  *rc = TWRC_SUCCESS;
  // A planar image starts again at row 0 for planes 1 and 2, so only the end of plane 2 answers
  // XFERDONE. A strip never spans two planes.
  if (src->nextRow >= im.height) {
    if (im.planar && src->plane < 2) {
      ++src->plane;
      src->nextRow = 0;
    } else {
      *rc = TWRC_XFERDONE;
    }
  }
  return b;
}

/* Copies the block's rows from the image into at most length bytes. */
void FillBlock(const ScanImage &im, const TableBlock &b, uint8_t *mem, TW_UINT32 length) {
  // span is what the columns take up and off is where column x begins, both in bytes. They hold
  // for each row of the block.
  size_t span = RowSpan(im, b.columns), off = RowOffset(im, b.x);
  for (TW_UINT32 i = 0; i < b.rows; ++i) {
    size_t at = (size_t)i * b.bytesPerRow;
    if (at >= length)
      break;
    // The last row is cut where the buffer ends, and a bytesPerRow wider than span leaves the rest
    // of the row as the application had it.
    size_t n = std::min({(size_t)b.bytesPerRow, (size_t)length - at, span});
    uint8_t *dst = mem + at;
    size_t have = 0;
    long long y = (long long)b.y + i;
    // Rows below the image, planes it lacks and offsets beyond its row copy nothing; have stays 0
    // and the bytes become zeros.
    if (y < im.height && b.plane < (im.planar ? 3 : 1) && off < im.rowBytes) {
      have = std::min(n, im.rowBytes - off);
      memcpy(dst, ImageRow(im, b.plane, (TW_INT32)y) + off, have);
    }
    memset(dst + have, 0, n - have);
  }
}

TW_SETUPFILEXFER DefaultFile(const OpenSource *src) {
  // The table's structure is taken whole, its Format included. DefaultFormat without DefaultFile
  // therefore has no effect.
  if (src->table && src->table->hasDefaultFile)
    return src->table->defaultFile;
  TW_SETUPFILEXFER f{};
  std::string path = lv::LinuxToDos(lv::WindowsDirLinux()) + "\\TWAIN.BMP";
  snprintf(f.FileName, sizeof f.FileName, "%s", path.c_str());
  f.Format = TWFF_BMP;
  return f;
}

bool FormatAccepted(const OpenSource *src, TW_UINT16 format) {
  if (!src->table)
    return format == TWFF_BMP;
  // A script whose list names no known format leaves it empty, and then no format is accepted.
  const auto &v = src->table->fileFormats;
  return std::find(v.begin(), v.end(), format) != v.end();
}

} // namespace

void SourceImageReady(OpenSource *src, TW_UINT16 count) {
  // A positive xferCount caps the images: 5 ready with a count of 2 leaves 2 pending. Zero or a
  // negative count sets no limit.
  if (src->xferCount > 0 && count > src->xferCount)
    count = (TW_UINT16)src->xferCount;
  src->pending = count;
  src->plane = 0;
  src->nextRow = 0;
  src->nextBlock = 0;
  src->state = kStateReady;
}

TW_UINT16 SourceImageInfo(OpenSource *src, pTW_IMAGEINFO info) {
  if (src->table)
    TableImageInfo(src, info);
  else
    FillImageInfo(src->image, info);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceSetupMemory(OpenSource *src, pTW_SETUPMEMXFER setup) {
  // Preferred decides for the whole structure: a script that gives only MinBufSize or MaxBufSize
  // gets the computed sizes.
  if (src->table && src->table->setup.Preferred) {
    *setup = src->table->setup;
    return TWRC_SUCCESS;
  }
  // At least 1, because an image without data has rows of 0 bytes and the row is a divisor below.
  TW_UINT32 row = std::max<TW_UINT32>((TW_UINT32)src->image.rowBytes, 1);
  setup->MinBufSize = row;
  setup->MaxBufSize = std::max<TW_UINT32>(row, 1u << 20);
  // Rows of 300 bytes give 109 * 300 = 32700. A row longer than 32768 rounds down to 0, so max
  // makes it one whole row.
  setup->Preferred = std::max(row, kPreferredBlock / row * row);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceMemoryBlock(OpenSource *src, pTW_IMAGEMEMXFER block) {
  HGLOBAL h = 0;
  uint8_t *mem = nullptr;
  // The application passes either a global handle or a plain pointer. h stays 0 for a pointer, and
  // so tells later whether there is a lock to release.
  if (block->Memory.Flags & TWMF_HANDLE) {
    h = (HGLOBAL)(uintptr_t)block->Memory.TheMem;
    mem = static_cast<uint8_t *>(GlobalLock(h));
  } else {
    mem = static_cast<uint8_t *>(block->Memory.TheMem);
  }
  TW_UINT32 length = block->Memory.Length;
  if (!mem || !length)
    return SourceFail(src, TWCC_BADVALUE);
  TableBlock b;
  int rc;
  const std::vector<TableBlock> *script = src->table && !src->table->blocks.empty() ? &src->table->blocks : nullptr;
  if (script) {
    // All scripted blocks have been handed out; nextBlock returns to 0 when the next image is made
    // ready.
    if (src->nextBlock >= script->size()) {
      if (h)
        GlobalUnlock(h);
      return SourceFail(src, TWCC_SEQERROR);
    }
    b = (*script)[src->nextBlock++];
    // nextBlock already counts this block, so it equals the size on the last one. An answer given
    // in the script goes before both defaults.
    rc = b.rc >= 0 ? b.rc : src->nextBlock == script->size() ? TWRC_XFERDONE : TWRC_SUCCESS;
  } else {
    // The image was already delivered to its last row and plane. The state is tested too, so that
    // an image of height 0 still gets one empty block with XFERDONE.
    if (src->state == kStateTransferring && src->nextRow >= src->image.height &&
        (!src->image.planar || src->plane >= 2)) {
      if (h)
        GlobalUnlock(h);
      return SourceFail(src, TWCC_SEQERROR);
    }
    // Checked before NextAutoBlock so that a refused buffer does not move the position, and so
    // that at least one row fits.
    if (length < src->image.rowBytes) {
      if (h)
        GlobalUnlock(h);
      return SourceFail(src, TWCC_BADVALUE);
    }
    b = NextAutoBlock(src, length, &rc);
  }
  FillBlock(src->image, b, mem, length);
  if (h)
    GlobalUnlock(h);
  block->Compression = b.compression;
  block->BytesPerRow = b.bytesPerRow;
  block->Columns = b.columns;
  block->Rows = b.rows;
  block->XOffset = b.x;
  block->YOffset = b.y;
  // A scripted count is told as it stands, whatever FillBlock copied; otherwise 3 rows of 100
  // bytes tell 300.
  block->BytesWritten = b.written >= 0 ? (TW_UINT32)b.written : b.rows * b.bytesPerRow;
  src->state = kStateTransferring;
  return (TW_UINT16)rc;
}

TW_UINT16 SourceNative(OpenSource *src, TW_UINT32 *handle) {
  std::vector<uint8_t> dib = MakePackedDib(src->image);
  if (src->table)
    TableNativeBlock(src, &dib);
  // Tested after the table's changes, because a NativeSize of 0 empties the block and ends here as
  // well.
  if (dib.empty())
    return SourceFail(src, TWCC_BUMMER);
  // The handle goes to the caller unlocked, and nothing here keeps or frees it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)dib.size());
  void *p = GlobalLock(h);
  if (!p)
    return SourceFail(src, TWCC_LOWMEMORY);
  memcpy(p, dib.data(), dib.size());
  GlobalUnlock(h);
  *handle = h;
  src->state = kStateTransferring;
  return TWRC_XFERDONE;
}

TW_UINT16 SourceSetupFile(OpenSource *src, TW_UINT16 msg, pTW_SETUPFILEXFER setup) {
  switch (msg) {
  case MSG_GETDEFAULT:
    *setup = DefaultFile(src);
    return TWRC_SUCCESS;
  case MSG_GET:
    *setup = src->file.FileName[0] ? src->file : DefaultFile(src);
    return TWRC_SUCCESS;
  default:
    // The name must end within its array, since it is later read as a string. An empty one is
    // refused because an empty name in src->file means that none was set.
    if (!FormatAccepted(src, setup->Format) || !memchr(setup->FileName, 0, sizeof setup->FileName) ||
        !setup->FileName[0])
      return SourceFail(src, TWCC_BADVALUE);
    src->file = *setup;
    return TWRC_SUCCESS;
  }
}

TW_UINT16 SourceFile(OpenSource *src) {
  TW_SETUPFILEXFER f = src->file.FileName[0] ? src->file : DefaultFile(src);
  // A script may let setup accept other formats, but only BMP is written; the others fail at this
  // point.
  if (f.Format != TWFF_BMP)
    return SourceFail(src, TWCC_BADVALUE);
  // The table's NativeHeader and NativeSize are not applied here, so the file holds the image as
  // packed.
  std::vector<uint8_t> dib = MakePackedDib(src->image);
  if (dib.empty() || !WriteBmpFile(dib, f.FileName))
    return SourceFail(src, TWCC_OPERATIONERROR);
  src->state = kStateTransferring;
  return TWRC_XFERDONE;
}

TW_UINT16 SourcePalette(OpenSource *src, pTW_PALETTE8 palette) {
  // Only the Palette key makes a palette available; PaletteType alone does not.
  if (!src->table || !src->table->paletteGiven)
    return SourceFail(src, TWCC_BADPROTOCOL);
  *palette = src->table->palette;
  return TWRC_SUCCESS;
}

TW_UINT16 SourcePending(OpenSource *src, TW_UINT16 msg, pTW_PENDINGXFERS pending) {
  // The count stops at 0. With 2 images pending, the first MSG_ENDXFER leaves 1 and the ready
  // state, the second leaves 0 and the enabled state.
  if (msg == MSG_ENDXFER && src->pending > 0)
    --src->pending;
  else if (msg == MSG_RESET)
    src->pending = 0;
  // MSG_GET only reports. The other messages rewind the position so that the next image starts at
  // its first row, plane and block.
  if (msg != MSG_GET) {
    src->plane = 0;
    src->nextRow = 0;
    src->nextBlock = 0;
    src->state = src->pending ? kStateReady : kStateEnabled;
    SourceWindowSync(src);
  }
  pending->Count = src->pending;
  pending->Reserved = 0;
  return TWRC_SUCCESS;
}

} // namespace tw

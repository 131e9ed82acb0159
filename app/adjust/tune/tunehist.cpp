/* The histogram: the context's pixels counted into the program's one
 * histogram block, per channel and a master. HistCompute's master is the
 * sum of the colour channels (black not added for CMYK); the luminance
 * form's master is each pixel's luminance. Indexed images are counted per
 * index and spread once per palette entry. Under a mask a pixel counts
 * when its mask byte selects it (128 or more) in every path. */
#include "convert.h"
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "cmstable.h"
#include "doc.h"
#include "msgbox.h"
#include "progress.h"
#include "undo.h"

// Builds the histogram that HistogramBlock and HistogramChannels hold for the whole program.
// HistCompute and HistComputeLuminance free the old block, run Count and hand its result to
// Finish, which frees a failed histogram and shows the error. Count reads image and mask rows in
// step, CountRow adds them to the channel blocks, and FinishBlocks then derives the summed master
// and the peak and minimum of each channel. Block 0 is the gray or master channel and the colours
// follow from 1. Callers get 0 on success and 1 on failure, and release the block with HistFree.
HGLOBAL HistogramBlock;
short HistogramChannels;

namespace {

enum : WORD { IDS_HIST = 1059, IDS_HIST_WHOLE = 1250, IDS_HIST_SELECTION = 1251 };

// The number includes the master, so CMYK has 5.
short ChannelsFor(short type) { return type == DOC_GRAY || type == DOC_BW ? 1 : type == DOC_CMYK ? 5 : 4; }

/* How the master channel is made. */
enum class Master { Sum, Luminance };

struct Counter {
  HISTCHANNEL *blocks;
  short type;
  Master master;
  const PALETTEENTRY *palette; /* indexed types */
  BYTE paletteLum[256];
  DWORD *indexCounts;          /* per palette index, null in the per-pixel way */
  LPBYTE lumRow;               /* luminance of a row, null: per pixel */
  LPBYTE rgbRow;               /* a CMYK row as RGB (luminance form) */
};

// The weights add up to 100, so white stays 255 and the result fits a byte: (200, 100, 50) gives
// 12450 / 100 = 124.
BYTE Luminance100(BYTE r, BYTE g, BYTE b) { return (BYTE)((30 * r + 59 * g + 11 * b) / 100); }

inline bool Selected(const BYTE *mask, short x) { return !mask || mask[x] >= TUNE_MASK_SELECTED; }

void CountRow(Counter &c, const BYTE *row, const BYTE *mask, short width) {
  HISTCHANNEL *b = c.blocks;
  switch (c.type) {
  case DOC_GRAY:
    for (short x = 0; x < width; x++)
      if (Selected(mask, x))
        b[0].count[row[x]]++;
    break;
  case DOC_RGB:
    for (short x = 0; x < width; x++, row += 3)
      if (Selected(mask, x)) {
        b[1].count[row[0]]++;
        b[2].count[row[1]]++;
        b[3].count[row[2]]++;
        if (c.master == Master::Luminance)
          b[0].count[Luminance100(row[0], row[1], row[2])]++;
      }
    break;
  case DOC_CMYK: {
    const BYTE *rgb = nullptr;
    if (c.master == Master::Luminance) {
      // The whole row is converted at once, masked-out pixels included, so rgb can be indexed by 3
      // * x.
      ColorCmykRowToRgb(row, c.rgbRow, (WORD)width);
      rgb = c.rgbRow;
    }
    for (short x = 0; x < width; x++, row += 4)
      if (Selected(mask, x)) {
        for (int k = 0; k < 4; k++)
          b[1 + k].count[row[k]]++;
        if (rgb)
          b[0].count[Luminance100(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2])]++;
      }
    break;
  }
  default: /* indexed */
    for (short x = 0; x < width; x++)
      if (Selected(mask, x)) {
        // Counting by index costs one addition per pixel instead of three or four; without the
        // buffer each pixel is looked up in the palette.
        if (c.indexCounts) {
          c.indexCounts[row[x]]++;
        } else {
          const PALETTEENTRY &e = c.palette[row[x]];
          b[1].count[e.peRed]++;
          b[2].count[e.peGreen]++;
          b[3].count[e.peBlue]++;
          if (c.master == Master::Luminance)
            b[0].count[c.paletteLum[row[x]]]++;
        }
      }
    break;
  }
}

/* Index counts spread over the channels at each entry's colour. */
void SpreadIndexCounts(Counter &c, short entries) {
  for (short i = 0; i < entries; i++) {
    DWORD n = c.indexCounts[i];
    if (!n)
      continue;
    const PALETTEENTRY &e = c.palette[i];
    c.blocks[1].count[e.peRed] += n;
    c.blocks[2].count[e.peGreen] += n;
    c.blocks[3].count[e.peBlue] += n;
    if (c.master == Master::Luminance)
      c.blocks[0].count[c.paletteLum[i]] += n;
  }
}

void FinishBlocks(HISTCHANNEL *b, short channels, Master master) {
  if (master == Master::Sum && channels > 1)
    for (int v = 0; v < 256; v++)
      b[0].count[v] = b[1].count[v] + b[2].count[v] + b[3].count[v];
  for (short k = 0; k < channels; k++) {
    // Strict comparisons keep the lowest value on a tie; a channel with no counts gets peak 0 and
    // minimum 0.
    DWORD best = 0, least = b[k].count[0];
    b[k].peak = b[k].minimum = 0;
    for (DWORD v = 0; v < 256; v++) {
      if (b[k].count[v] > best) {
        best = b[k].count[v];
        b[k].peak = v;
      }
      if (b[k].count[v] < least) {
        least = b[k].count[v];
        b[k].minimum = v;
      }
    }
  }
}

/* Counts the context into a new histogram: 0, or the error. */
short Count(LPTUNECONTEXT context, Master master, BOOL useMask, WORD text) {
  short width, height;
  if (BufGetSize(context->image, &width, &height, nullptr) != 1)
    return TUNE_ERR_INVALID;
  // 16-colour images share the indexed path; context->type matters again when the counts are
  // spread.
  short type = context->type == DOC_INDEXED16 ? DOC_INDEXED : context->type;
  if (type == DOC_BW)
    return TUNE_ERR_INVALID;
  short channels = ChannelsFor(type);
  // From here on an error return leaves the block allocated, and Finish frees it through HistFree.
  HistogramBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)channels * sizeof(HISTCHANNEL) + 4);
  if (!HistogramBlock)
    return TUNE_ERR_NOMEM;
  HistogramChannels = channels;
  Counter c{};
  c.type = type;
  c.master = master;
  TuneBlock paletteCopy, indexBlock, rowBlock;
  if (type == DOC_INDEXED) {
    paletteCopy.handle = ConvGetPaletteEntries(context->palette);
    c.palette = (const PALETTEENTRY *)paletteCopy.Lock();
    if (!c.palette)
      return TUNE_ERR_NOMEM;
    UINT entries = GetPaletteEntries(context->palette, 0, 0, nullptr);
    for (UINT i = 0; i < 256; i++) {
      // Entries past the palette's end count as black in the luminance table.
      const PALETTEENTRY e = i < entries ? c.palette[i] : PALETTEENTRY{};
      c.paletteLum[i] = (BYTE)((299 * e.peRed + 587 * e.peGreen + 114 * e.peBlue) / 1000);
    }
    // Room for 256 counts of 4 bytes, 1024, plus 4. A null from Lock is no error here: CountRow
    // then goes pixel by pixel.
    indexBlock.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1028);
    c.indexCounts = (DWORD *)indexBlock.Lock();
  }
  if (type == DOC_CMYK && master == Master::Luminance) {
    rowBlock.handle = GlobalAlloc(GMEM_MOVEABLE, (DWORD)width * 3 + 8);
    c.rgbRow = (LPBYTE)rowBlock.Lock();
    if (!c.rgbRow)
      return TUNE_ERR_NOMEM;
  }
  ROWCURSOR rows, maskRows;
  // An id of -1 marks that no mask is open, which the tests for id > 0 below rely on.
  maskRows.id = -1;
  if (BufOpenRows(context->image, 0, BUF_READ, -1, &rows) < 1)
    return TUNE_ERR_ROW;
  if (useMask && BufOpenRows(context->mask, 0, BUF_READ, -1, &maskRows) < 1) {
    BufCloseRows(&rows);
    return TUNE_ERR_ROW;
  }
  c.blocks = (HISTCHANNEL *)GlobalLock(HistogramBlock);
  ProgressBegin(MAKEINTRESOURCE(text), height, TRUE);
  short r = 0;
  for (short y = 0; y < height && r == 0; y++) {
    const BYTE *row = BufNextRow(&rows);
    const BYTE *mask = maskRows.id > 0 ? BufNextRow(&maskRows) : nullptr;
    // Image and mask advance together; a missing row in either ends the count.
    if (!row || (maskRows.id > 0 && !mask)) {
      r = TUNE_ERR_ROW;
      break;
    }
    CountRow(c, row, mask, width);
    if (ProgressStep(y + 1))
      r = TUNE_ERR_CANCEL;
  }
  ProgressEnd(TRUE);
  BufCloseRows(&rows);
  if (maskRows.id > 0)
    BufCloseRows(&maskRows);
  // Spreading and finishing are left out after an error or cancel, as Finish will discard the
  // block.
  if (r == 0) {
    if (c.indexCounts)
      SpreadIndexCounts(c, context->type == DOC_INDEXED16 ? 16 : 256);
    FinishBlocks(c.blocks, channels, master);
  }
  GlobalUnlock(HistogramBlock);
  return r;
}

short Finish(short r) {
  if (r == 0)
    return 0;
  HistFree();
  ErrShowCode(AppFrameWindow, r, 0, 0);
  return 1;
}

} // namespace

short HistCompute(LPTUNECONTEXT context) {
  DocUndoSetState(UNDO_OP_BEGIN);
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  // The old histogram goes first, as the one global handle would otherwise be overwritten and its
  // memory lost.
  HistFree();
  short r = Count(context, Master::Sum, HistMaskNeeded(context->mask), IDS_HIST);
  SetCursor(cursor);
  return Finish(r);
}

short HistComputeLuminance(LPTUNECONTEXT context, BOOL selection) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HistFree();
  // The mask is used only when the selection is asked for and HistMaskNeeded says so; otherwise
  // every pixel counts.
  BOOL useMask = selection && HistMaskNeeded(context->mask);
  short r = Count(context, Master::Luminance, useMask, selection ? IDS_HIST_SELECTION : IDS_HIST_WHOLE);
  SetCursor(cursor);
  return Finish(r);
}

void HistFree(void) {
  if (HistogramBlock)
    GlobalFree(HistogramBlock);
  // Clearing the handle lets HistFree run again without a block, as it may at the start of a
  // count.
  HistogramBlock = 0;
  HistogramChannels = 0;
}

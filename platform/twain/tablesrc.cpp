/* Scripted sources. A TWAIN.INI section [Table:NAME] holds, one key each:
 *   Manufacturer, ProductFamily, Version   the identity ("2.1")
 *   Mechanisms    transfer mechanisms MSG_SET accepts: native file memory
 *   Current       the mechanism MSG_GETCURRENT names, whatever was set
 *   Planar        1: ICAP_PLANARCHUNKY offers planar; once set, RGB comes
 *                 as three planes
 *   PixelFlavor   0 chocolate, 1 vanilla (the bits of black and white)
 *   Images        images in one transfer (1)
 *   Source        a netpbm file (PBM, PGM, PPM; raw); PixelType bw, gray,
 *                 rgb or palette and BitsPerPixel say how its pixels are
 *                 packed (1; 4, 8; 3, 12, 18, 24; 4, 8)
 *   XResolution, YResolution   dots per inch (100)
 *   ImageWidth, ImageLength, SamplesPerPixel, BitsPerSample, InfoBitsPerPixel,
 *   InfoPlanar, InfoPixelType, Compression   what DAT_IMAGEINFO tells instead
 *   MinBufSize, MaxBufSize, Preferred   DAT_SETUPMEMXFER
 *   Block1, Block2, ...   memory blocks: "x y columns rows bytesperrow
 *                 [byteswritten [compression [plane [answer]]]]"
 *   Palette       DAT_PALETTE8: "r,g,b r,g,b ..."; PaletteType (0)
 *   NativeHeader  header fields of the native DIB: "biSizeImage=0 ..."
 *   NativeSize    bytes of the native block (cut or padded with zeros)
 *   FileFormats   formats DAT_SETUPFILEXFER accepts (bmp; "none")
 *   DefaultFile, DefaultFormat   what MSG_GETDEFAULT names
 *   Fail          triplets that fail: "DAT_IMAGEINFO/MSG_GET ..." with an
 *                 optional "=answer:condition"; a capability's name stands
 *                 for DAT_CAPABILITY of that capability
 * The source shows no window: enabling it makes its images ready. */
#include "tablesrc.h"

#include "internal/dospath.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tw {
namespace {

// One entry of the tables that turn words of the script into TWAIN constants.
struct Name {
  const char *name;
  TW_UINT16 value;
};

// The data types a Fail entry can name; ParseFailures skips an entry with another name.
const Name kDats[] = {
    {"DAT_CAPABILITY", DAT_CAPABILITY},     {"DAT_EVENT", DAT_EVENT},
    {"DAT_PENDINGXFERS", DAT_PENDINGXFERS}, {"DAT_SETUPMEMXFER", DAT_SETUPMEMXFER},
    {"DAT_SETUPFILEXFER", DAT_SETUPFILEXFER}, {"DAT_USERINTERFACE", DAT_USERINTERFACE},
    {"DAT_IMAGEINFO", DAT_IMAGEINFO},       {"DAT_IMAGEMEMXFER", DAT_IMAGEMEMXFER},
    {"DAT_IMAGENATIVEXFER", DAT_IMAGENATIVEXFER}, {"DAT_IMAGEFILEXFER", DAT_IMAGEFILEXFER},
    {"DAT_PALETTE8", DAT_PALETTE8},
};

const Name kMsgs[] = {
    {"MSG_GET", MSG_GET},           {"MSG_GETCURRENT", MSG_GETCURRENT}, {"MSG_GETDEFAULT", MSG_GETDEFAULT},
    {"MSG_SET", MSG_SET},           {"MSG_RESET", MSG_RESET},           {"MSG_ENABLEDS", MSG_ENABLEDS},
    {"MSG_DISABLEDS", MSG_DISABLEDS}, {"MSG_PROCESSEVENT", MSG_PROCESSEVENT}, {"MSG_ENDXFER", MSG_ENDXFER},
};

// Capabilities that a Fail entry can name in place of a data type.
const Name kCaps[] = {
    {"ICAP_XFERMECH", ICAP_XFERMECH},       {"ICAP_PLANARCHUNKY", ICAP_PLANARCHUNKY},
    {"ICAP_PIXELFLAVOR", ICAP_PIXELFLAVOR}, {"ICAP_TILES", ICAP_TILES},
    {"ICAP_PIXELTYPE", ICAP_PIXELTYPE},     {"CAP_XFERCOUNT", CAP_XFERCOUNT},
};

const Name kMechs[] = {{"native", TWSX_NATIVE}, {"file", TWSX_FILE}, {"memory", TWSX_MEMORY}};
const Name kFormats[] = {{"tiff", TWFF_TIFF}, {"pict", TWFF_PICT}, {"bmp", TWFF_BMP},
                         {"xbm", TWFF_XBM},   {"jfif", TWFF_JFIF}};
const Name kTypes[] = {{"bw", TWPT_BW}, {"gray", TWPT_GRAY}, {"rgb", TWPT_RGB}, {"palette", TWPT_PALETTE}};

// Compares without regard to case and leaves *v alone when nothing matches. ParseFailures relies
// on that: a failed search in kCaps keeps cap at 0.
template <size_t N> bool Lookup(const Name (&table)[N], const std::string &s, TW_UINT16 *v) {
  for (const Name &n : table)
    if (!strcasecmp(n.name, s.c_str())) {
      *v = n.value;
      return true;
    }
  return false;
}

std::vector<std::string> Words(const std::string &s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;)
    out.push_back(w);
  return out;
}

// Base 0 reads "0x10" as 16 and "010" as 8. Text without a number gives 0, and reading stops at
// the first foreign character, so "1:6" gives 1.
long long Number(const std::string &s) { return strtoll(s.c_str(), nullptr, 0); }

/* A raw netpbm image: kind 4, 5 or 6, its size, maximum and samples. */
struct Pnm {
  // A bitmap's header has no maximum, so maxval keeps its 1 for kind 4.
  int kind = 0, width = 0, height = 0, maxval = 1;
  std::vector<uint8_t> raster;
};

// Answers false for a file that can't be opened, has another format or ends early. *p may then be
// partly filled and must not be used.
bool ReadPnm(const std::string &path, Pnm *p) {
  std::ifstream in(path, std::ios::binary);
  if (!in || in.get() != 'P')
    return false;
  p->kind = in.get() - '0';
  if (p->kind < 4 || p->kind > 6)
    return false;
  int *fields[] = {&p->width, &p->height, &p->maxval};
  // Kind 4 gives only width and height; the others add the maximum.
  int n = p->kind == 4 ? 2 : 3;
  for (int i = 0; i < n; ++i) {
    // Whitespace and comments may stand before each number. peek leaves the first digit in the
    // stream for the extraction below.
    while (in.peek() == '#' || isspace(in.peek()))
      if (in.get() == '#')
        in.ignore(1 << 20, '\n');
    in >> *fields[i];
  }
  // Exactly one byte separates the header from the raster. Skipping all whitespace here would
  // swallow samples that happen to have such values.
  in.get();
  // A maximum above 255 would mean two bytes for each sample, which PnmSample does not read.
  if (!in || p->width <= 0 || p->height <= 0 || p->width > 65535 || p->height > 65535 || p->maxval > 255)
    return false;
  // Bitmap rows are padded to whole bytes: a width of 10 takes 2 bytes in kind 4, 10 in kind 5 and
  // 30 in kind 6.
  size_t row = p->kind == 4 ? ((size_t)p->width + 7) / 8 : (size_t)p->width * (p->kind == 6 ? 3 : 1);
  p->raster.resize(row * (size_t)p->height);
  in.read(reinterpret_cast<char *>(p->raster.data()), (std::streamsize)p->raster.size());
  // A raster shorter than the header promises is refused, so the sample functions can index it
  // without checking its size.
  return (size_t)in.gcount() == p->raster.size();
}

/* Sample s (0 red, 1 green, 2 blue; 0 for gray) of pixel x in row y, 0 to 255. */
int PnmSample(const Pnm &p, int x, int y, int s) {
  // In a bitmap a set bit is black, and the leftmost pixel is the highest bit. Pixel 10 is in byte
  // 1, shifted right by 5.
  if (p.kind == 4)
    return (p.raster[(size_t)y * (((size_t)p.width + 7) / 8) + (size_t)x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  size_t spp = p.kind == 6 ? 3 : 1;
  // A gray map ignores s, so its red, green and blue come out equal and it can be packed as RGB
  // too.
  int v = p.raster[((size_t)y * (size_t)p.width + (size_t)x) * spp + (spp == 3 ? (size_t)s : 0)];
  // Scales to the full range: 7 with a maximum of 15 becomes 7 * 255 / 15 = 119.
  return p.maxval == 255 ? v : v * 255 / p.maxval;
}

/* The raw value of a gray map: a palette index. */
int PnmIndex(const Pnm &p, int x, int y) { return p.kind == 5 ? p.raster[(size_t)y * (size_t)p.width + (size_t)x] : 0; }

// Bit 0 is the leftmost: bit 10 is mask 0x20 of byte 1. It only sets bits and never clears them,
// so the row must start as zeros.
void SetBits(uint8_t *row, int bit, bool on) {
  if (on)
    row[bit / 8] |= (uint8_t)(0x80 >> (bit % 8));
}

/* Packs the netpbm image as the source's pixel type and depth say. */
bool PackImage(const Pnm &p, const TableScript *t, int bits, bool planar, ScanImage *out) {
  ScanImage &im = *out;
  im.pixelType = t->pixelType;
  im.width = p.width;
  im.height = p.height;
  im.bitsPerPixel = (TW_INT16)bits;
  im.samples = t->pixelType == TWPT_RGB ? 3 : 1;
  // RGB depths are split over three samples: 3, 12, 18 and 24 bits give 1, 4, 6 and 8.
  im.bitsPerSample = (TW_INT16)(t->pixelType == TWPT_RGB ? (bits == 3 ? 1 : bits / 3) : bits);
  im.vanilla = t->flavor == TWPF_VANILLA;
  // The pairs of type and depth that the switch below can pack. On a refusal *out already has its
  // type and size but no data, so TableImages replaces it with an empty image.
  bool ok = (t->pixelType == TWPT_BW && bits == 1) || (t->pixelType == TWPT_GRAY && (bits == 4 || bits == 8)) ||
            (t->pixelType == TWPT_RGB && (bits == 3 || bits == 12 || bits == 18 || bits == 24)) ||
            (t->pixelType == TWPT_PALETTE && (bits == 4 || bits == 8));
  if (!ok)
    return false;
  // Only 24-bit RGB is split into planes; the other kinds stay chunky even when planar was
  // negotiated.
  im.planar = planar && t->pixelType == TWPT_RGB && bits == 24;
  // RowSpan works from the image, so its type, depth and planar flag are set first.
  im.rowBytes = RowSpan(im, im.width);
  // The zeros are needed, as several cases below OR their bits into bytes shared by neighbouring
  // pixels.
  im.data.assign(im.rowBytes * (size_t)im.height * (im.planar ? 3 : 1), 0);
  for (int y = 0; y < im.height; ++y) {
    uint8_t *row = &im.data[(size_t)y * im.rowBytes];
    for (int x = 0; x < im.width; ++x) {
      int r = PnmSample(p, x, y, 0), g = PnmSample(p, x, y, 1), b = PnmSample(p, x, y, 2);
      // Type and depth make one key. Depths stay below 100, so no two pairs can meet; 12-bit RGB
      // is 2 * 100 + 12 = 212.
      switch (t->pixelType * 100 + bits) {
      case TWPT_BW * 100 + 1:
        // Vanilla sets the bit for dark pixels, chocolate for light ones; 128 and above counts as
        // light.
        SetBits(row, x, (r < 128) == im.vanilla);
        break;
      case TWPT_GRAY * 100 + 4:
        // The even pixel takes the high half of the byte: 200 >> 4 is 12, so pixel 0 adds 0xC0.
        row[x / 2] |= (uint8_t)((r >> 4) << (x % 2 ? 0 : 4));
        break;
      case TWPT_GRAY * 100 + 8:
        row[x] = (uint8_t)r;
        break;
      case TWPT_PALETTE * 100 + 4:
        row[x / 2] |= (uint8_t)((PnmIndex(p, x, y) & 15) << (x % 2 ? 4 : 0));
        break;
      case TWPT_PALETTE * 100 + 8:
        row[x] = (uint8_t)PnmIndex(p, x, y);
        break;
      case TWPT_RGB * 100 + 3: {
        // Eight pixels share a group of three bytes, one byte for each colour. Pixel 10 is bit 2
        // of the group at offset 3.
        uint8_t *group = row + x / 8 * 3;
        SetBits(group, x % 8, b >= 128);
        SetBits(group + 1, x % 8, g >= 128);
        SetBits(group + 2, x % 8, r >= 128);
        break;
      }
      case TWPT_RGB * 100 + 12: {
        // Two pixels share three bytes, counted in half bytes. The even pixel fills halves 0 to 2,
        // the odd one 3 to 5, so its red lands in the low half of byte 1.
        int nib = (x % 2) * 3, v[3] = {r >> 4, g >> 4, b >> 4};
        uint8_t *pair = row + x / 2 * 3;
        for (int c = 0; c < 3; ++c, ++nib)
          pair[nib / 2] |= (uint8_t)(v[c] << (nib % 2 ? 0 : 4));
        break;
      }
      case TWPT_RGB * 100 + 18:
        // Each sample has a byte of its own and keeps its six high bits in the low end: 200
        // becomes 50.
        row[3 * x] = (uint8_t)(r >> 2), row[3 * x + 1] = (uint8_t)(g >> 2), row[3 * x + 2] = (uint8_t)(b >> 2);
        break;
      default:
        // Only 24-bit RGB gets here, as the check above refused all unknown pairs.
        if (im.planar) {
          // The planes lie one after another. With rows of 4 bytes and 2 rows a plane is 8 bytes,
          // so green is 8 bytes and blue 16 bytes after red.
          size_t plane = im.rowBytes * (size_t)im.height;
          row[x] = (uint8_t)r, row[plane + x] = (uint8_t)g, row[2 * plane + x] = (uint8_t)b;
        } else {
          row[3 * x] = (uint8_t)r, row[3 * x + 1] = (uint8_t)g, row[3 * x + 2] = (uint8_t)b;
        }
      }
    }
  }
  return true;
}

// The optional words count by position, so giving a plane means writing the two before it: "0 16
// 100 8 100 -1 0 1" keeps the computed byte count and selects plane 1. With fewer than five words
// *b is left alone.
bool ParseBlock(const std::string &text, TableBlock *b) {
  std::vector<std::string> w = Words(text);
  if (w.size() < 5)
    return false;
  b->x = (TW_UINT32)Number(w[0]), b->y = (TW_UINT32)Number(w[1]);
  b->columns = (TW_UINT32)Number(w[2]), b->rows = (TW_UINT32)Number(w[3]);
  b->bytesPerRow = (TW_UINT32)Number(w[4]);
  if (w.size() > 5)
    b->written = Number(w[5]);
  if (w.size() > 6)
    b->compression = (TW_UINT16)Number(w[6]);
  if (w.size() > 7)
    b->plane = (int)Number(w[7]);
  if (w.size() > 8)
    b->rc = (int)Number(w[8]);
  return true;
}

// Entries with an unknown name or message are skipped, and the rest of the list still counts.
void ParseFailures(const std::string &text, std::vector<TableFailure> *out) {
  for (const std::string &w : Words(text)) {
    TableFailure f;
    // In "DAT_IMAGEINFO/MSG_GET=1:6" the slash is at 13 and the equals sign at 21, so the message
    // is the 7 characters between. Without a slash the message is empty and matches nothing.
    size_t slash = w.find('/'), eq = w.find('=');
    std::string what = w.substr(0, slash), msg = w.substr(slash == std::string::npos ? w.size() : slash + 1,
                                                            eq == std::string::npos ? std::string::npos : eq - slash - 1);
    if (Lookup(kCaps, what, &f.cap))
      f.dat = DAT_CAPABILITY;
    else if (!Lookup(kDats, what, &f.dat))
      continue;
    if (!Lookup(kMsgs, msg, &f.msg))
      continue;
    // Without an answer the entry keeps TWRC_FAILURE and TWCC_BUMMER; an answer without a colon
    // keeps TWCC_BUMMER as its condition.
    if (eq != std::string::npos) {
      std::string code = w.substr(eq + 1);
      f.rc = (TW_UINT16)Number(code);
      size_t colon = code.find(':');
      if (colon != std::string::npos)
        f.cc = (TW_UINT16)Number(code.substr(colon + 1));
    }
    out->push_back(f);
  }
}

// Even an empty list counts as a given palette. PaletteType is left alone, so the two keys may
// come in either order.
void ParsePalette(const std::string &text, TableScript *t) {
  t->paletteGiven = true;
  int n = 0;
  for (const std::string &w : Words(text)) {
    int r = 0, g = 0, b = 0;
    // The first malformed entry ends the list, as does the 257th: "255,0,0 0,255,0 x" gives two
    // colours.
    if (n >= 256 || sscanf(w.c_str(), "%d,%d,%d", &r, &g, &b) != 3)
      break;
    t->palette.Colors[n] = TW_ELEMENT8{(TW_UINT8)n, (TW_UINT8)r, (TW_UINT8)g, (TW_UINT8)b};
    ++n;
  }
  t->palette.NumColors = (TW_UINT16)n;
}

// An empty path stays empty, which TableOpen and TableImages take to mean that there is no image.
std::string LinuxPath(const std::string &path) { return path.empty() || path[0] == '/' ? path : lv::DosToLinux(path.c_str()); }

} // namespace

// Builds the script aside and gives it to src only at the end, so a source file that can't be read
// leaves src->table as it was.
TW_UINT16 TableOpen(OpenSource *src) {
  auto t = std::make_unique<TableScript>();
  // These defaults hold only while their keys are absent: Mechanisms and FileFormats clear their
  // list before filling it.
  t->mechanisms = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
  t->fileFormats = {TWFF_BMP};
  std::string &source = t->source;
  int &bits = t->bits;
  TW_UINT16 yres = 0;
  bool typeGiven = false;
  // Keys may come in any order, because values that depend on others are settled after the loop.
  // Unknown keys, and keys whose word Lookup does not find, are ignored.
  for (const auto &[key, value] : IniSection("Table:" + src->entry.name)) {
    const char *k = key.c_str();
    TW_UINT16 v;
    if (!strcasecmp(k, "Mechanisms")) {
      t->mechanisms.clear();
      for (const std::string &w : Words(value))
        if (Lookup(kMechs, w, &v))
          t->mechanisms.push_back(v);
    } else if (!strcasecmp(k, "Current") && Lookup(kMechs, value, &v)) {
      t->hasCurrent = true, t->current = v;
    } else if (!strcasecmp(k, "Planar")) {
      t->planar = Number(value) != 0;
    } else if (!strcasecmp(k, "PixelFlavor")) {
      t->flavor = Number(value) ? TWPF_VANILLA : TWPF_CHOCOLATE;
    } else if (!strcasecmp(k, "Images")) {
      // Zero and negative counts become 1.
      t->images = (TW_UINT16)std::max(1LL, Number(value));
    } else if (!strcasecmp(k, "Source")) {
      source = LinuxPath(value);
    } else if (!strcasecmp(k, "PixelType") && Lookup(kTypes, value, &v)) {
      t->pixelType = v, typeGiven = true;
    } else if (!strcasecmp(k, "BitsPerPixel")) {
      bits = (int)Number(value);
    } else if (!strcasecmp(k, "XResolution")) {
      t->xres = (TW_UINT16)Number(value);
    } else if (!strcasecmp(k, "YResolution")) {
      yres = (TW_UINT16)Number(value);
    } else if (!strcasecmp(k, "MinBufSize")) {
      t->setup.MinBufSize = (TW_UINT32)Number(value);
    } else if (!strcasecmp(k, "MaxBufSize")) {
      t->setup.MaxBufSize = (TW_UINT32)Number(value);
    } else if (!strcasecmp(k, "Preferred")) {
      t->setup.Preferred = (TW_UINT32)Number(value);
    } else if (!strncasecmp(k, "Block", 5) && isdigit((unsigned char)k[5])) {
      // Blocks are kept in the order the section yields them. The number in the key is not used
      // for sorting, and a line ParseBlock refuses adds no block.
      TableBlock b;
      if (ParseBlock(value, &b))
        t->blocks.push_back(b);
    } else if (!strcasecmp(k, "Palette")) {
      ParsePalette(value, t.get());
    } else if (!strcasecmp(k, "PaletteType")) {
      t->palette.PaletteType = (TW_UINT16)Number(value);
    } else if (!strcasecmp(k, "NativeHeader")) {
      for (const std::string &w : Words(value))
        if (size_t eq = w.find('='); eq != std::string::npos)
          t->nativeHeader.emplace_back(w.substr(0, eq), Number(w.substr(eq + 1)));
    } else if (!strcasecmp(k, "NativeSize")) {
      t->nativeSize = Number(value);
    } else if (!strcasecmp(k, "FileFormats")) {
      t->fileFormats.clear();
      for (const std::string &w : Words(value))
        if (Lookup(kFormats, w, &v))
          t->fileFormats.push_back(v);
    } else if (!strcasecmp(k, "DefaultFile")) {
      t->hasDefaultFile = true;
      snprintf(t->defaultFile.FileName, sizeof t->defaultFile.FileName, "%s", value.c_str());
    } else if (!strcasecmp(k, "DefaultFormat") && Lookup(kFormats, value, &v)) {
      t->defaultFile.Format = v;
    } else if (!strcasecmp(k, "Fail")) {
      ParseFailures(value, &t->failures);
    } else if (!strcasecmp(k, "ImageWidth") || !strcasecmp(k, "ImageLength") || !strcasecmp(k, "SamplesPerPixel") ||
               !strcasecmp(k, "BitsPerSample") || !strcasecmp(k, "InfoBitsPerPixel") ||
               !strcasecmp(k, "InfoPlanar") || !strcasecmp(k, "InfoPixelType") || !strcasecmp(k, "Compression")) {
      // The field's name is kept with its value, and TableImageInfo matches it again for each
      // request.
      t->info.emplace_back(key, Number(value));
    }
  }
  Pnm pnm;
  if (!source.empty()) {
    // The picture is read here to fail early and to supply the defaults; its pixels are dropped,
    // and TableImages reads the file again.
    if (!ReadPnm(source, &pnm))
      return TWCC_OPERATIONERROR;
    if (!typeGiven)
      t->pixelType = pnm.kind == 4 ? TWPT_BW : pnm.kind == 5 ? TWPT_GRAY : TWPT_RGB;
    // Depth follows the final type, so the type is settled first: a PPM file without further keys
    // becomes 24-bit RGB, and palette or gray gets 8 bits.
    if (!bits)
      bits = t->pixelType == TWPT_BW ? 1 : t->pixelType == TWPT_RGB ? 24 : 8;
  }
  // A vertical resolution that is absent or 0 follows the horizontal one, wherever XResolution
  // stood in the section.
  t->yres = yres ? yres : t->xres;
  src->pixelType = t->pixelType;
  // source and bits refer into *t, and t is null after this move, so the pixel type is copied
  // before it.
  src->table = std::move(t);
  return TWCC_SUCCESS;
}

// Reads and packs the file anew on each call, so a change of planar or chunky takes effect with
// the next transfer.
TW_UINT16 TableImages(OpenSource *src) {
  const TableScript *t = src->table.get();
  Pnm pnm;
  src->image = ScanImage{};
  // A missing or unreadable file, or a depth PackImage refuses, leaves an empty image. The number
  // of images is answered all the same.
  if (!t->source.empty() && ReadPnm(t->source, &pnm) &&
      !PackImage(pnm, t, t->bits, src->planarChunky == TWPC_PLANAR, &src->image))
    src->image = ScanImage{};
  // Set after packing, since both resets above would wipe these fields.
  src->image.pixelType = t->pixelType;
  src->image.xres = t->xres;
  src->image.yres = t->yres;
  return t->images;
}

void TableImageInfo(const OpenSource *src, TW_IMAGEINFO *info) {
  FillImageInfo(src->image, info);
  // Starts from the true values and overwrites only what the script names; when a field is named
  // twice, the later value wins. The last branch can only be Compression, because TableOpen stores
  // no other names.
  for (const auto &[key, v] : src->table->info) {
    const char *k = key.c_str();
    if (!strcasecmp(k, "ImageWidth"))
      info->ImageWidth = (TW_INT32)v;
    else if (!strcasecmp(k, "ImageLength"))
      info->ImageLength = (TW_INT32)v;
    else if (!strcasecmp(k, "SamplesPerPixel"))
      info->SamplesPerPixel = (TW_INT16)v;
    else if (!strcasecmp(k, "BitsPerSample"))
      for (TW_INT16 &b : info->BitsPerSample)
        b = (TW_INT16)v;
    else if (!strcasecmp(k, "InfoBitsPerPixel"))
      info->BitsPerPixel = (TW_INT16)v;
    else if (!strcasecmp(k, "InfoPlanar"))
      info->Planar = (TW_BOOL)v;
    else if (!strcasecmp(k, "InfoPixelType"))
      info->PixelType = (TW_INT16)v;
    else
      info->Compression = (TW_UINT16)v;
  }
}

void TableNativeBlock(const OpenSource *src, std::vector<uint8_t> *dib) {
  // Offset and size of each field in the 40-byte BITMAPINFOHEADER that starts a packed DIB.
  const struct {
    const char *name;
    size_t at, size;
  } fields[] = {{"biSize", 0, 4},        {"biWidth", 4, 4},          {"biHeight", 8, 4},
                {"biPlanes", 12, 2},     {"biBitCount", 14, 2},      {"biCompression", 16, 4},
                {"biSizeImage", 20, 4},  {"biXPelsPerMeter", 24, 4}, {"biYPelsPerMeter", 28, 4},
                {"biClrUsed", 32, 4},    {"biClrImportant", 36, 4}};
  // A shorter block has no full header to write into. Values go in low byte first and in two's
  // complement: biHeight=-100 writes 9C FF FF FF at offset 8.
  if (dib->size() >= 40)
    for (const auto &[name, v] : src->table->nativeHeader)
      for (const auto &f : fields)
        if (!strcasecmp(f.name, name.c_str()))
          for (size_t i = 0; i < f.size; ++i)
            (*dib)[f.at + i] = (uint8_t)((unsigned long long)v >> (8 * i));
  // Resized last, so the header is patched before any cut. Growing adds zeros, and biSizeImage is
  // not adjusted to the new size.
  if (src->table->nativeSize >= 0)
    dib->resize((size_t)src->table->nativeSize, 0);
}

// The first matching entry wins, so a narrow entry must stand before a general one. On true, *rc
// and the condition are the answer; on false, neither was touched. The source must have a table.
bool TableFails(OpenSource *src, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 *rc) {
  for (const TableFailure &f : src->table->failures) {
    if (f.dat != dat || f.msg != msg)
      continue;
    // An entry for one capability needs data to compare with, so a null pointer never matches it.
    // An entry with cap 0 matches without looking at data.
    if (f.cap && (!data || static_cast<pTW_CAPABILITY>(data)->Cap != f.cap))
      continue;
    src->condition = f.cc;
    *rc = f.rc;
    return true;
  }
  return false;
}

} // namespace tw

/* lvrender's images: a netpbm file, or any file a plug-in reads (indexed
 * images keep their palette), as rows of a document type in one block,
 * and the buffer and document made of them. */
#include "lvrender.h"

#include "bufstore.h"
#include "doc.h"
#include "fiohost.h"
#include "netpbm.h"
#include "render.h"
#include "tooltypes.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

// Turns a file into an LvrImage, and an LvrImage into a palette, a buffer or a document. Reading
// tries netpbm first, then the plug-ins in the PLUG_IN2 directory beside the executable, and packs
// the rows at a single stride. The document is built on the buffer, which in turn copies those
// rows.
std::string PluginDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminating null, so its returned length bounds the string.
  std::string exe = n > 0 ? std::string(buf, (size_t)n) : std::string("./lvrender");
  return exe.substr(0, exe.rfind('/')) + "/PLUG_IN2";
}

bool ReadThroughPlugins(const std::string &path, FioImage *image, std::string *error) {
  std::vector<FioFormat> formats;
  if (!FioLoadFormats(PluginDir(), &formats, error))
    return false;
  HGLOBAL h = FioIdentify(formats, path, error);
  if (!h)
    return false;
  bool ok = FioRead(formats, h, path, false, image, error);
  FileDataFree(h);
  return ok;
}

} // namespace

bool LvrReadImage(const std::string &path, LvrImage *image, std::string *error) {
  FioImage in, converted;
  std::string netpbmError;
  // The netpbm failure is kept apart because it only means trying the plug-ins; the caller sees
  // their error instead.
  if (!NetpbmRead(path, &in, &netpbmError) && !ReadThroughPlugins(path, &in, error))
    return false;
  // A type with no document kind becomes true colour, which is why the kind is looked up again
  // afterwards.
  if (!ToolKindOfFio(in.type)) {
    if (!FioConvert(in, FIO_TRUECOLOR, &converted, error))
      return false;
    in = std::move(converted);
  }
  const ToolImageKind *k = ToolKindOfFio(in.type);
  // The height must fit a short because the buffer and drawing calls cast it to one.
  if (in.width < 1 || in.height < 1 || in.width > RENDER_MAX_WIDTH || in.height > SHRT_MAX) {
    *error = path + ": an image of " + std::to_string(in.width) + " x " + std::to_string(in.height) +
             " pixels cannot be drawn";
    return false;
  }
  image->type = k->docType;
  image->width = in.width;
  image->height = in.height;
  image->stride = (WORD)in.RowBytes();
  image->rows.assign((size_t)image->stride * in.height, 0);
  for (int y = 0; y < in.height; y++)
    memcpy(image->rows.data() + (size_t)y * image->stride, in.Row(y), image->stride);
  image->palette = in.palette;
  return true;
}

HPALETTE LvrMakePalette(const LvrImage &image) {
  const size_t count = image.palette.size() / 3;
  // Three bytes make an entry, so 768 bytes give the maximum of 256; a larger or empty palette
  // counts as none.
  if (count == 0 || count > 256)
    return 0;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  for (size_t i = 0; i < count; i++)
    lp->palPalEntry[i] = PALETTEENTRY{image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2], 0};
  return CreatePalette(lp);
}

short LvrMakeBuffer(const LvrImage &image, std::string *error) {
  const ToolImageKind *k = ToolKindOfDoc(image.type);
  // An unknown type gives -1 and so shares the failure path of BufCreate.
  short id = k ? BufCreate(DocTypeBits(k->docType), (short)image.width, (short)image.height, 1, 4, 0) : -1;
  if (id <= 0) {
    *error = "no buffer (" + std::to_string(id) + ")";
    return 0;
  }
  ROWCURSOR c;
  if (BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1) {
    BufFree(id);
    *error = "the buffer's rows could not be opened";
    return 0;
  }
  // The cursor moves one row per call, so it must be asked once for each image row, in order from
  // the top.
  for (int y = 0; y < image.height; y++) {
    LPBYTE row = BufNextRow(&c);
    if (row)
      memcpy(row, image.rows.data() + (size_t)y * image.stride, image.stride);
  }
  BufCloseRows(&c);
  return id;
}

short LvrMakeDocument(const LvrImage &image, std::string *error) {
  short buffer = LvrMakeBuffer(image, error);
  if (buffer <= 0)
    return 0;
  short doc = DocCreate(buffer, 72.0f, 72.0f, 0, image.type);
  if (doc <= 0) {
    // Until DocCreate succeeds the buffer still belongs to this function, so it has to be freed
    // here.
    BufFree(buffer);
    *error = "no document (" + std::to_string(doc) + ")";
    return 0;
  }
  if (HPALETTE palette = LvrMakePalette(image))
    DocSetPalette(doc, palette);
  return doc;
}

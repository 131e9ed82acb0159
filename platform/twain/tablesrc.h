/* A scripted source: a TWAIN.INI section [Table:NAME] that says what the
 * source answers, so that a program's every conversion and error path can
 * be driven without a scanner. */
#pragma once

#include "source.h"

#include <string>
#include <vector>

namespace tw {

/* One memory block as the script hands it over; the bytes are cut from
 * the image at (x, y) whatever the other fields claim. */
struct TableBlock {
  TW_UINT32 x = 0, y = 0, columns = 0, rows = 0, bytesPerRow = 0;
  long long written = -1;       /* BytesWritten told; -1: rows x bytes per row */
  TW_UINT16 compression = TWCP_NONE;
  int plane = 0;
  int rc = -1;                  /* the answer; -1: success, XFERDONE for the last */
};

/* A triplet the script makes fail (or answer another code). */
struct TableFailure {
  TW_UINT16 dat = 0, msg = 0;
  TW_UINT16 cap = 0;            /* DAT_CAPABILITY only; 0 for every capability */
  TW_UINT16 rc = TWRC_FAILURE;
  TW_UINT16 cc = TWCC_BUMMER;
};

struct TableScript {
  std::vector<TW_UINT16> mechanisms;
  bool hasCurrent = false;
  TW_UINT16 current = TWSX_NATIVE;
  bool planar = false;          /* offers TWPC_PLANAR */
  TW_UINT16 flavor = TWPF_CHOCOLATE;
  TW_UINT16 images = 1;
  TW_UINT16 pixelType = TWPT_GRAY;
  std::vector<std::pair<std::string, long long>> info; /* TW_IMAGEINFO fields told otherwise */
  TW_SETUPMEMXFER setup{};
  std::vector<TableBlock> blocks; /* none: the image in strips that fit the buffer */
  std::vector<std::pair<std::string, long long>> nativeHeader;
  long long nativeSize = -1;    /* bytes of the native block; -1: as made */
  std::vector<TW_UINT16> fileFormats;
  bool hasDefaultFile = false;
  TW_SETUPFILEXFER defaultFile{};
  bool paletteGiven = false;
  TW_PALETTE8 palette{};
  std::vector<TableFailure> failures;
  std::string source;           /* the netpbm file, a Linux path */
  int bits = 0;                 /* bits per pixel it is packed at */
  TW_UINT16 xres = 100, yres = 100;
};

/* Packs the table's image into the source as planar or chunky was
 * negotiated; answers the number of images the transfer holds. */
TW_UINT16 TableImages(OpenSource *src);
/* The table's TW_IMAGEINFO: the image's, with the fields it tells otherwise. */
void TableImageInfo(const OpenSource *src, TW_IMAGEINFO *info);
/* Applies the table's header fields and size to a native block. */
void TableNativeBlock(const OpenSource *src, std::vector<uint8_t> *dib);

} // namespace tw

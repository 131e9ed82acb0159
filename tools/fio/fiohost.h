/* fio's side of the plug-in interface, done as the host does it: each
 * library is loaded by its absolute path for each operation and freed
 * after it, the entries are found by "kfDLLGetFileFmtNum" and by ordinal,
 * and FileData blocks are the host's once a plug-in hands them over. */
#pragma once

#include "filedata.h"
#include "fioimage.h"
#include "kfio.h"

#include <string>
#include <vector>

struct FioFormat {
  std::string library; /* DOS path of the .FIO file */
  WORD base = 0;       /* 100 x the format's index in its library */
  FORMATINFO info{};
};

/* Every format of every *.FIO file of dir, sorted by extension. */
bool FioLoadFormats(const std::string &dir, std::vector<FioFormat> *formats, std::string *error);

/* The ErrInfo of the last failure as "text [module-place-detail/id]". */
std::string FioErrInfoText();

/* Identifies a file: the formats of its extension first, then all. The
 * FileData handle (FormatNumber, Path and FileSize set) or 0 with error. */
HGLOBAL FioIdentify(const std::vector<FioFormat> &formats, const std::string &path, std::string *error);

/* Reads the main image with the mask when the file has one and withMask. */
bool FioRead(const std::vector<FioFormat> &formats, HGLOBAL fileData, const std::string &path, bool withMask,
             FioImage *image, std::string *error);

/* Reads the preview image alone; false when the file holds none. */
bool FioReadPreview(const std::vector<FioFormat> &formats, HGLOBAL fileData, const std::string &path,
                    FioImage *preview, std::string *error);

/* Writes image through format (an index into formats) with the record
 * fileData (its Image fields are set from the image here); the target is
 * replaced only when the plug-in succeeded. */
bool FioWrite(const std::vector<FioFormat> &formats, size_t format, HGLOBAL fileData, const FioImage &image,
              const std::string &path, std::string *error);

/* Image types and document types; see tooltypes.h. */
#include "tooltypes.h"

#include "doc.h"

namespace {

// Pairs plug-in image types with document types in one table that both lookups scan from the
// front; a type without a row, such as FIO_HICOLOR, gives null.
const ToolImageKind kKinds[] = {
    {FIO_BW, DOC_BW},           {FIO_GRAY, DOC_GRAY},        {FIO_INDEX256, DOC_INDEXED},
    {FIO_INDEX16, DOC_INDEXED16}, {FIO_TRUECOLOR, DOC_RGB}, {FIO_CMYK, DOC_CMYK},
};

} // namespace

const ToolImageKind *ToolKindOfFio(FioType type) {
  for (const ToolImageKind &k : kKinds)
    if (k.fio == type)
      return &k;
  return nullptr;
}

const ToolImageKind *ToolKindOfDoc(short docType) {
  for (const ToolImageKind &k : kKinds)
    if (k.docType == docType)
      return &k;
  return nullptr;
}

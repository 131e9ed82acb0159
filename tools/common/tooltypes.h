/* The image types the plug-ins deliver and the document types that hold
 * them (DocTypeBits gives a document type's depth). */
#pragma once

#include "kfio.h"

struct ToolImageKind {
  FioType fio;
  short docType;
};

/* The kind of a plug-in type or of a document type; null for one that
 * has no document type of its own. */
const ToolImageKind *ToolKindOfFio(FioType type);
const ToolImageKind *ToolKindOfDoc(short docType);

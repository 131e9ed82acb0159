/* Image types of the plug-ins as document types (fiotype.h). */
#include "fiotype.h"

short FioTypeToDocType(FioType type) {
  switch (type) {
  case FIO_BW: return 4;
  case FIO_INDEX16: return 5;
  case FIO_INDEX256: return 3;
  case FIO_GRAY: return 2;
  case FIO_CMYK: return 11;
  default: return 1;
  }
}

/* The document type that holds each image type of the plug-ins. */
#pragma once

#include "kfio.h"

/* 4 black and white, 5 and 3 indexed, 2 gray, 11 CMYK, 1 RGB for the
 * colour types and for any other. */
short FioTypeToDocType(FioType type);

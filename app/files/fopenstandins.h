/* What the open road and File > New take of the Open and New Image
 * dialogs. */
#pragma once

#include "fiotype.h"
#include "fopendlg.h"
#include "newimage.h"

/* What the open road and File > New take of the dialogs, and least
 * stand-ins of the plug-in host until its operations land in this folder. */
#pragma once

#include "fiotype.h"
#include "fopendlg.h"
#include "newimage.h"

#include <windows.h>

/* Until the plug-in host's operations land in this folder (fhost.h
 * declares them): identification answers 0 with "Unknown file format.",
 * a read 0, no format has information, and a report keeps its id. */

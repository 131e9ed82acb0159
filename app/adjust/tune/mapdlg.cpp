/* The map dialogs, Gray/Color Map and Printer Calibration: their
 * program-wide state. */
#include "tunedlgs.h"

short MapMode;
short MapCalibrating;
short MapCalDialog;
short MapFileType;

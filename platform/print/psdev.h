/* The PostScript output engine behind a PSCRIPT.DRV DC: the device's
 * facts, its escapes and one DSC file per job.
 *
 * Unlike the raster engine it keeps no page of pixels: a job is a
 * PostScript document that the spooler publishes as JOBnnnn.PS (or hands
 * to lp). PASSTHROUGH bytes go into the page verbatim; a page is opened
 * (%%Page, save, the coordinate system) before its first output and closed
 * at NEWFRAME. After a failed write the job's file is gone and every later
 * escape of the job answers SP_OUTOFDISK. */
#pragma once

#include "prndrv.h"

namespace lv {

PrnDevice *OpenPsDevice(const Personality &p, const char *device, const char *port,
                        const DEVMODE *dm, bool info);

} // namespace lv

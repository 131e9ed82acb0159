/* What the frame, the commands and the idle loop ask of the active image
 * view and of a document's selection, read from the view and document
 * records. */
#pragma once

#include <windows.h>

BOOL ViewActiveIsMaximised(void);
/* The active document has a floating image lifted out of the image. */
BOOL ViewActiveFloatingLifted(void);
/* The active document is a region of a larger file (Partial Edit), and
 * the same for an indexed one. */
BOOL ViewActivePartialEdit(void);
BOOL ViewActivePartialEditIndexed(void);
/* The active document's DocType, 0 without one. */
short ViewActiveDocType(void);
BOOL ViewActiveShowsRulers(void);
/* The document's selection kind, 0 none (also for a bad id). */
short DocSelKind(short doc);
BOOL DocMarqueeShown(short doc);
BOOL DocHasSelection(short doc);

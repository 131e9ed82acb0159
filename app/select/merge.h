/* The compositor of floating images: the merge settings a document keeps,
 * the row job that blends the floating image into each image row handed
 * out by the document row readers, the display correction of those rows,
 * and the Paste Inside and Outside modulation of the coverage.
 *
 * The records live with the store (docrows.h, bufstore.h), which embeds a
 * job in every row reader; the names here are the compositor's own. */
#pragma once

#include "bufstore.h"
#include "docrows.h"

#include <windows.h>

typedef MERGESETTINGS MergeSettings;
typedef MERGEROWJOB MergeRowJob;
typedef PASTEINTO PasteIntoSession;

/* Blend modes and their names in the mode list (string ids). */
#define MERGE_IF_DARKER 0
#define MERGE_IF_LIGHTER 1
#define MERGE_ALWAYS 2
#define MERGE_HUE 3
#define MERGE_COLOR 4
#define MERGE_BRIGHTNESS 5
#define MERGE_ADDITIVE 6
#define MERGE_SUBTRACTIVE 7
#define IDS_MERGE_IF_DARKER 390
#define IDS_MERGE_IF_LIGHTER 391
#define IDS_MERGE_ALWAYS 392
#define IDS_MERGE_COLOR 393
#define IDS_MERGE_BRIGHTNESS 394
#define IDS_MERGE_ADDITIVE 395
#define IDS_MERGE_SUBTRACTIVE 396
#define IDS_MERGE_HUE 402

/* Transparency tests of the settings' test word. */
#define MERGE_TEST_LUMINANCE 0
#define MERGE_TEST_SPOTS 0x8000

/* The job's calls (MergeSettingsInit, MergeBeginRows, MergeComposeRow,
 * MergeEndRows) are declared with the readers in docrows.h. */

/* Maps count pixels in place through 256-entry tables: one byte per pixel
 * through tables[0..255]; four through one table per byte; any other size
 * as three bytes through the first three tables. */
void MergeApplyLutToRow(LPBYTE row, const BYTE FAR *tables, short bytesPerPixel, WORD count);

/* The paste-into modulation: PasteIntoSync moves the session's kept mask
 * row to the target row (-1 closes it) and answers 1 when the modulation
 * applies to the job's buffers, 0 when not, or a negative error;
 * PasteIntoPixel then answers 0 when the job's current pixel is hidden and
 * otherwise reduces the job's coverage. */
short PasteIntoSync(short image, short floating, short row);
BOOL PasteIntoPixel(LPMERGEROWJOB job);

/* Least stand-ins for what the Save As dialog takes of saving (File > Save
 * and Save As, whose branch lands beside it), under their names there:
 *   SaveTargetFileData, SaveTargetBits   the FileData handed to the save
 *                                        and the bits per pixel it writes
 *   FileFillImageDesc                    Image from the document
 */
#pragma once

#include <windows.h>

extern HGLOBAL SaveTargetFileData;
extern short SaveTargetBits;
/* Fills Image from the document: bits, size, resolution, type, and a
 * palette of its own for Image and for Preview. */
void FileFillImageDesc(HGLOBAL fileData, short doc, short bits, BOOL singleChannel);

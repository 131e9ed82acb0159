/* Reading and writing the tools' saved options in [UI] of the private
 * INI file. */
#pragma once

#include <windows.h>

/* Reads one signed decimal number: characters that are neither a digit
 * nor "-" are skipped, a separator after the digits is cut off; 0 at the
 * end of the text. The position after it. */
LPSTR ToolListNextNumber(LPSTR at, long *value);
/* The word becomes the replacement when it lies outside low..high. */
void ToolClampSetting(short *word, short low, short high, short replacement);
/* One tool's options; with selection-wide set and a selection tool, the
 * keys "SelectMode", "DrawFromCenter" and "AntiAliasSelect" first. */
void ToolLoadSettings(short tool, BOOL selectionWide);
/* One tool with selection-wide set (tool above 0), or all 25 slots in
 * slot order, the selection-wide keys read with the first slot of each
 * class. */
void RibbonLoadToolSettings(short tool);
/* Writes one tool's key(s); with selection-wide set also the selection
 * keys its tool uses. */
void ToolSaveSettings(short tool, BOOL selectionWide);
/* Writes one tool, or all slots, when the private INI file can be written
 * (else message 3993 and nothing written); 1 when written, else 0. */
short RibbonSaveToolSettings(short tool);

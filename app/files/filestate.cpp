/* The program-wide state of opening and saving (files.h). */
#include "files.h"

short OpenMode;
BOOL OpenAsCopy;
FileCropRect OpenCropRect;
short FilterIndex = 1;
LPSTR FileDialogDir;
char FileDialogName[256];
short FileTitleCounter;
BOOL FileSaveWithMask;
BOOL FileSaveFailed;

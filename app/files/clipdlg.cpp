/* The clipboard dialogs: Clipboard Content and Pattern Content with their
 * previews, and the clipboard Load and Save commands. */
#include "clip.h"

short ClipShowContentCommand(WORD) { return 0; }
short ClipLoadSaveCommand(WORD) { return 0; }

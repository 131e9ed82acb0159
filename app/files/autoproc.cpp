/* Automatic processing: the chain that a partner's command 4370 or a batch
 * list's processing text runs on an image buffer, and the batch word. */
#include "auto.h"

static_assert(sizeof(AUTOPARAMS) == AUTO_PARAMS_BYTES, "the parameter block is 72 bytes");

short AutoBatchFlag;
short AutoBatchResult;

short AutoProcessBuffer(HWND, short, HGLOBAL) { return 0; }

short AutoProcessNewDoc(void) { return 0; }

void AutoParseText(LPCSTR, AUTOPARAMS FAR *params) { *params = AUTOPARAMS{}; }

short AutoCheckParams(const AUTOPARAMS FAR *) { return 0; }

short AutoRotate90(short, short) { return AUTO_ERR_PARAM; }
short AutoFlip(short, short) { return AUTO_ERR_PARAM; }
short AutoInvert(short) { return AUTO_ERR_PARAM; }
short AutoApplyLut(short, short, const short FAR *, const BYTE FAR *, const BYTE FAR *) { return AUTO_ERR_PARAM; }
short AutoLutRows(short, const BYTE FAR *) { return AUTO_ERR_CANCEL; }
short AutoResample(short, short, LONG, LONG) { return AUTO_ERR_PARAM; }

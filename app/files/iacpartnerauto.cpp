/* Command 4370: a partner's buffer through the automatic processing of
 * its parameter block. The chain runs in the mode that keeps its result,
 * so that the result is answered here and recorded as the partner's (a
 * later 4367 may then make it a document). The input is freed on the
 * block's word only when it is a buffer the partner may hand back. */
#include "iac.h"

#include "auto.h"

LRESULT IacProcessBuffer(HWND frame, short buffer, HGLOBAL params) {
  const BYTE FAR *p = buffer > 0 ? IacLockBlock(params, AUTO_PARAMS_BYTES) : nullptr;
  if (!p)
    return 0;
  const BOOL freesInput = IacGetWord(p, 0) != 0;
  GlobalUnlock(params);
  const BOOL owned = IacPartnerOwnsBuffer(buffer);
  if (freesInput && !owned)
    return 0;
  if (freesInput)
    IacCursorsCloseFor(buffer);
  const short batch = AutoBatchFlag;
  AutoBatchFlag = 1;
  AutoBatchResult = 0;
  short made = AutoProcessBuffer(frame, buffer, params);
  short result = made > 0 ? AutoBatchResult : 0;
  AutoBatchFlag = batch;
  AutoBatchResult = 0;
  if (result <= 0)
    return 0;
  if (result != buffer) {
    if (freesInput)
      IacPartnerReleaseBuffer(buffer);
    IacPartnerAdoptBuffer(result);
  }
  return result;
}

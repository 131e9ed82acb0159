/* Hook chains: what the message loop and the dispatch call. */
#pragma once

#include <windows.h>

namespace lv {

/* Whether any hook of that type is set for the calling task (or globally). */
bool HookActive(int type);
/* Calls the chain from its first procedure; 0 when there is none. */
LRESULT HookCall(int type, int code, WPARAM wp, LPARAM lp);

} // namespace lv

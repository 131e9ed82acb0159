/* Our own declarations of the old platform's C API, as the system's code
 * calls it. Written from the documented behaviour of the interfaces; each
 * area has a header of its own under win/. */
#pragma once

#include "win/types.h"
#include "win/ustyles.h"

#ifdef __cplusplus
extern "C" {
#endif

#include "win/kmem.h"
#include "win/kstr.h"
#include "win/ksys.h"
#include "win/kfile.h"
#include "win/kprof.h"
#include "win/kmod.h"
#include "win/kres.h"
#include "win/ktask.h"
#include "win/gdi.h"
#include "win/print.h"
#include "win/user.h"
#include "win/menu.h"
#include "win/dialog.h"
#include "win/ownerdraw.h"
#include "win/edit.h"
#include "win/lists.h"
#include "win/clipbrd.h"
#include "win/help.h"

#ifdef __cplusplus
}
#endif

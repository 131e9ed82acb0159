/* Work a library runs on a thread of its own, beside the desktop (a
 * scanner's read). Such a thread holds no desktop lock while it works; it
 * takes the lock only to post its result. Running the desktop until idle
 * waits for that work, so that a test sees the result it posts. */
#pragma once

namespace lv {

/* Called by the starter before the thread starts, and by the thread as
 * its last act (after posting, without the desktop lock). */
void BackgroundBegin();
void BackgroundEnd();

/* With the desktop lock held: when background work runs, gives up the
 * lock until it has ended and answers true; false at once otherwise. */
bool BackgroundWait();

} // namespace lv

/* The time of day DosGetTime answers, which tests can fix. */
#pragma once

namespace lv {

/* From now on DosGetTime answers seconds after midnight (0..86399), with
 * 0 hundredths; a negative value goes back to the system clock. */
void DosSetTestTime(long seconds);

} // namespace lv

/* The backends' own entries. */
#pragma once

namespace lvd {

/* Opens the SDL window and its thread; false when SDL cannot. */
bool SdlStart();
void SdlStop();

} // namespace lvd

/* Helpers of the KMISC tests: the error record KMISC wrote last. */
#pragma once

#include "kmisc.h"

#include <gtest/gtest.h>

#include <cstring>

/* Puts a record no KMISC refusal writes, so that a test sees whether a
 * call wrote one. */
inline void ResetRecord() { KXERRSETERRINFO(0, 999, 999, 999, 999); }

/* Expects KMISC's own record (module, place, detail, message id). */
inline void ExpectRecord(WORD module, WORD place, WORD detail, WORD messageId) {
  ERRINFO e;
  ASSERT_EQ(KXERRGETERRINFO(&e), 1);
  EXPECT_EQ(e.Instance, GetModuleHandle("KMISC"));
  EXPECT_EQ(e.Module, module);
  EXPECT_EQ(e.Place, place);
  EXPECT_EQ(e.Detail, detail);
  EXPECT_EQ(e.MessageId, messageId);
  EXPECT_EQ(e.Text[0], 0);
}

inline void ExpectNoRecord() {
  ERRINFO e;
  ASSERT_EQ(KXERRGETERRINFO(&e), 1);
  EXPECT_EQ(e.Module, 999) << "a record was written";
}

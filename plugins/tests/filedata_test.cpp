/* The skeleton's FileData records. */
#include "plugskel.h"

#include <gtest/gtest.h>

namespace {

/* Handles come round in turn; the one that has the refusal's value must
 * never be a record, or the host would take a file it reads as refused. */
TEST(PlugFileData, ARecordNeverHasTheRefusalsValue) {
  HGLOBAL probe = 0;
  for (int n = 0; n < 0x10000 && probe != (HGLOBAL)0xFFFE; n++) {
    probe = GlobalAlloc(GHND, 1);
    ASSERT_NE(probe, (HGLOBAL)0);
    GlobalFree(probe);
  }
  ASSERT_EQ(probe, (HGLOBAL)0xFFFE);
  HGLOBAL h = PlugNewFileData(13);
  EXPECT_NE(h, FIO_FILE_REFUSED);
  ASSERT_NE(h, (HGLOBAL)0);
  EXPECT_EQ(GlobalSize(h), (DWORD)FILEDATA_SIZE + 13);
  GlobalFree(h);
}

} // namespace

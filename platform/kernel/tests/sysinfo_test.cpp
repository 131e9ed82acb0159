/*
 * The system information calls are checked for the fixed values programs test for, and for limits
 * where the answer varies from run to run. Some tests change environment variables of the test
 * process itself, so what they set must come before the call that reads it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

TEST(SysInfo, VersionAndFlags) {
  DWORD v = GetVersion();
  // The low word holds the Windows version with the major number in its low byte, giving 3.10. The
  // high word holds the DOS version the other way round, giving 6.0.
  EXPECT_EQ(LOBYTE(LOWORD(v)), 3);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
  EXPECT_EQ(HIBYTE(HIWORD(v)), 6);
  EXPECT_EQ(LOBYTE(HIWORD(v)), 0);
  DWORD f = GetWinFlags();
  EXPECT_EQ(f, DWORD(WF_ENHANCED | WF_CPU386 | WF_PMODE | WF_80x87));
  EXPECT_FALSE(f & WF_STANDARD);
  EXPECT_EQ(GetSystemDebugState(), 0u);
}

TEST(SysInfo, TickCountIsMonotonic) {
  DWORD a = GetTickCount();
  DWORD b = GetCurrentTime();
  DWORD c = GetTickCount();
  // Equal values are allowed, since the clock may not advance between two calls.
  EXPECT_LE(a, b);
  EXPECT_LE(b, c);
}

TEST(SysInfo, DosEnvironmentBlock) {
  // Set before the block is asked for, because later calls return the same block. The value has an
  // equals sign of its own, which must come through unchanged.
  setenv("LV_ENV_PROBE", "a=b c", 1);
  const char *env = GetDOSEnvironment();
  ASSERT_NE(env, nullptr);
  bool found = false;
  int count = 0;
  // The strings lie one after another, each with its NUL, and an empty one ends the block.
  for (const char *p = env; *p; p += std::string(p).size() + 1, ++count)
    found |= std::string(p) == "LV_ENV_PROBE=a=b c";
  EXPECT_TRUE(found);
  EXPECT_GT(count, 0);
  EXPECT_EQ(GetDOSEnvironment(), env) << "one block for the desktop";
}

TEST(SysInfo, FreeSystemResourcesIsHealthy) {
  for (UINT kind : {GFSR_SYSTEMRESOURCES, GFSR_GDIRESOURCES, GFSR_USERRESOURCES}) {
    UINT pct = GetFreeSystemResources(kind);
    EXPECT_GE(pct, 30u);
    EXPECT_LE(pct, 100u);
  }
}

TEST(SysInfo, MulDiv) {
  // The exact quotient is rounded to the nearest whole number, halves away from zero: 10 * 3 / 4 =
  // 7.5 gives 8. A result that doesn't fit an int, or a zero divisor, gives -1, which a true
  // quotient of -1 would look like too.
  struct Case {
    int a, b, c, out;
  } cases[] = {
      {10, 3, 4, 8},         /* 7.5 rounds up */
      {-10, 3, 4, -8},       /* and away from zero */
      {10, -3, -4, 8},
      {5, 1, 3, 2},          /* 1.67 */
      {4, 1, 3, 1},          /* 1.33 */
      {1152, 720, 1440, 576},
      {100000, 100000, 1000, 10000000}, /* the product needs 64 bits */
      {INT_MAX, 2, 1, -1},   /* overflow */
      {INT_MIN, 1, 1, INT_MIN},
      {7, 7, 0, -1},         /* division by zero */
      {0, 0, -1, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}

TEST(SysInfo, DebugOutputOnlyWhenAsked) {
  unsetenv("LUMIVEX_DEBUG");
  testing::internal::CaptureStderr();
  OutputDebugString("quiet\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Set after a call has already been made, so the variable must be looked at anew and not
  // remembered from the first call.
  setenv("LUMIVEX_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugString("loud\n");
  OutputDebugString(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud\n");
  unsetenv("LUMIVEX_DEBUG");
}

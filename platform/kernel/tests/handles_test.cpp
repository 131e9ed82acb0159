#include "internal/handles.h"

#include <gtest/gtest.h>

using lv::HandleKind;

TEST(Handles, KindsAreToldApart) {
  int a = 0, b = 0;
  HANDLE ha = lv::HandleNew(HandleKind::Global, &a);
  HANDLE hb = lv::HandleNew(HandleKind::Window, &b);
  ASSERT_GE(ha, 0x20);
  ASSERT_NE(ha, hb);
  EXPECT_EQ(lv::HandleGet(ha, HandleKind::Global), &a);
  EXPECT_EQ(lv::HandleGet(ha, HandleKind::Window), nullptr);
  EXPECT_EQ(lv::HandleKindOf(hb), HandleKind::Window);
  EXPECT_FALSE(lv::HandleFree(ha, HandleKind::Window));
  EXPECT_TRUE(lv::HandleFree(ha, HandleKind::Global));
  EXPECT_EQ(lv::HandleGet(ha, HandleKind::Global), nullptr);
  EXPECT_TRUE(lv::HandleFree(hb, HandleKind::Window));
}

TEST(Handles, FreedValueIsNotReusedAtOnce) {
  int a = 0;
  HANDLE h1 = lv::HandleNew(HandleKind::Other, &a);
  lv::HandleFree(h1, HandleKind::Other);
  HANDLE h2 = lv::HandleNew(HandleKind::Other, &a);
  EXPECT_NE(h1, h2);
  lv::HandleFree(h2, HandleKind::Other);
  EXPECT_EQ(lv::HandleGet(0, HandleKind::None), nullptr);
}

TEST(Handles, TheNamedNewHandleFailsOnceWhenAsked) {
  int a = 0;
  lv::HandleFailNew(2);
  HANDLE first = lv::HandleNew(HandleKind::Other, &a);
  HANDLE second = lv::HandleNew(HandleKind::Other, &a);
  HANDLE third = lv::HandleNew(HandleKind::Other, &a);
  EXPECT_NE(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_NE(third, 0) << "only the one named fails";
  lv::HandleFailNew(1);
  lv::HandleFailNew(0);
  HANDLE fourth = lv::HandleNew(HandleKind::Other, &a);
  EXPECT_NE(fourth, 0) << "0 turns it off";
  for (HANDLE h : {first, third, fourth})
    lv::HandleFree(h, HandleKind::Other);
}

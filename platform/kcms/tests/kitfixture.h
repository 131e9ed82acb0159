/* A fresh kit store for each test, and small helpers over the entries. */
#pragma once

#include <kcms.h>

#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

/* A layout over memory: channel c at first + c * channelStep. */
inline KCMLAYOUT KitLayout(BYTE *first, int channels, int pixelStride, int lineStride, int lines, int width,
                           int channelStep = 1) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8;
  l.channels = channels;
  l.bitsPerSample = 8;
  l.pixelStride = pixelStride;
  l.lineStride = lineStride;
  l.lineCount = lines;
  l.pixelsPerLine = width;
  for (int c = 0; c < channels; c++)
    l.channel[c].data = first + c * channelStep;
  return l;
}

class Kit : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::remove_all(StoreDir());
    DWORD version = 0;
    ASSERT_EQ(_KCMINITIALIZE(&version), KCM_SUCCESS);
  }
  void TearDown() override { _KCMTERMINATE(); }

  static std::string StoreDir() { return lv::HomeDir() + "/kcms"; }

  /* A handle of the installed transform with the identifier, 0 when none. */
  static KCMXFORM ById(DWORD id) {
    KCMCRITERION c{KCM_ATTR_XFORM_ID, KCM_VT_NUMBER, id};
    KCMXFORM x = 0;
    DWORD found = 0;
    EXPECT_EQ(_KCMFINDXFORMS(1, &c, 1, &x, &found), KCM_SUCCESS);
    return found == 1 ? x : 0;
  }

  static KCMXFORM Configured(DWORD kind, DWORD device = 0) {
    KCMXFORM x = 0;
    EXPECT_EQ(_KCMGETCONFIGUREDXFORM(kind, device, &x), KCM_SUCCESS) << "kind " << kind;
    return x;
  }

  /* The attribute as a number, or -code when the kit refuses. */
  static long Number(KCMXFORM x, DWORD attribute) {
    KCMATTRVALUE v{};
    v.valueType = KCM_VT_NUMBER;
    KCMSTATUS s = _KCMGETATTRIBUTE(x, attribute, &v);
    return s ? -(long)s : (long)v.u.number;
  }

  /* The attribute as text, or "#code" when the kit refuses. */
  static std::string Text(KCMXFORM x, DWORD attribute) {
    KCMATTRVALUE v{};
    v.valueType = KCM_VT_TEXT;
    KCMSTATUS s = _KCMGETATTRIBUTE(x, attribute, &v);
    return s ? "#" + std::to_string(s) : std::string(v.u.text);
  }
};

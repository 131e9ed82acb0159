/* A desktop of its own for the print core's tests: the shell's private
 * home, a selected printer whose settings file lies in its Windows
 * directory, and the print records as at program start. */
#pragma once

#include "print.h"

#include "shellfixture.h"

#include <cstring>
#include <string>

class PrintCoreTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    SelectPrinter("Test Printer", "LVQPDX", "FILE:");
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    PrintFacts = PrinterFactsRec{};
    PrintFacts.resX = PrintFacts.resY = 300;
    PrintFacts.printMode = PRINT_MODE_GDI_MONO;
    PrintFacts.printType = PRINT_TYPE_MONO;
    PrintFacts.curveCount = 1;
    PrintSettings = PrintSettingsRec{};
    PrintLayout = PrintLayoutRec{};
    PrintJob = PrintJobRec{};
  }
  void TearDown() override {
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    PrintSettings.curves = 0;
    ShellTest::TearDown();
  }

  void SelectPrinter(const char *device, const char *driver, const char *port) {
    std::strcpy(device_, device);
    std::strcpy(driver_, driver);
    std::strcpy(port_, port);
    PrinterSettings.device = device_;
    PrinterSettings.driver = driver_;
    PrinterSettings.port = port_;
  }

  /* The settings file in the Windows directory and the shipped one. */
  std::string Qpd() const { return WinDir() + "/" + driver_ + ".QPD"; }
  std::string ShippedQpd() const { return progDir_ + "/" + driver_ + ".QPD"; }
  std::string QpdDos() const { return Dos(Qpd()); }
  /* Writes a file and drops what the profile cache holds of it. */
  static void PutIni(const std::string &linuxPath, const std::string &text) {
    Put(linuxPath, text);
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }

  char device_[64] = "", driver_[32] = "", port_[128] = "";
};

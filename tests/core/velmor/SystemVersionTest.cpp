#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "velmor/SystemVersion.h"

namespace velmor {
namespace {

TEST(SystemVersion, GivesTheRunningSystemsVersionWithoutLogging) {
  testing::LogCapture capture;
  int major = 0;
  int minor = -1;
  GetWindowsVersion(major, minor);
  EXPECT_GT(major, 0);
  EXPECT_GE(minor, 0);
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace velmor

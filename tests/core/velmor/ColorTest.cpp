#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "velmor/Color.h"

namespace velmor {
namespace {

const Color kMagenta{1.0, 0.0, 1.0, 0.8};

TEST(Color, ReadsEightAndSixDigitTexts) {
  EXPECT_EQ(Color::FromHexString("ff000080"), (Color{1.0, 0.0, 0.0, 128 / 255.0}));
  EXPECT_EQ(Color::FromHexString("00ff00"), (Color{0.0, 1.0, 0.0, 1.0}));
  EXPECT_EQ(Color::FromHexString("0x00ff00"), (Color{0.0, 0.0, 1.0, 0.0}));  // "0x" is read as a prefix
  EXPECT_EQ(Color::FromHexString("ff00zz80"), (Color{0.0, 0.0, 1.0, 0.0}));  // reading stops at "z"
}

TEST(Color, OtherLengthsGiveMagentaAndNonNumbersThrow) {
  for (const char* text : {"#ff000080", "", "fff", "ff0000800"}) EXPECT_EQ(Color::FromHexString(text), kMagenta);
  for (const char* text : {"zz000080", "nothex", "        "}) {
    try {
      Color::FromHexString(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "invalid stoul argument");
    }
  }
}

TEST(Color, TryFromHexStringRefusesEveryTextThatIsNotPureDigits) {
  EXPECT_EQ(Color::TryFromHexString("FF000080"), (Color{1.0, 0.0, 0.0, 128 / 255.0}));
  EXPECT_EQ(Color::TryFromHexString("00ff00"), (Color{0.0, 1.0, 0.0, 1.0}));
  for (const char* text : {"#ff000080", "", "zz000080", "ff00zz80", "0x00ff00", " 0ff000", "-0000001"}) {
    EXPECT_EQ(Color::TryFromHexString(text), std::nullopt) << text;
  }
}

TEST(Color, ToHexStringTruncatesAndClamps) {
  EXPECT_EQ((Color{1.0, 0.5, 0.0, 1.0}).ToHexString(), "ff7f00ff");
  EXPECT_EQ((Color{0.0, 0.0, 0.0, 0.0}).ToHexString(), "00000000");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ((Color{1.5, -0.5, 2.0, nan}).ToHexString(), "ff00ff00");
  EXPECT_EQ(Color::FromHexString("12ab34cd").ToHexString(), "12ab34cd");
}

TEST(Color, FromHsvCoversEverySector) {
  EXPECT_EQ(Color::FromHsv(1.0, 1.0, 1.0, 0.5), Color::FromHsv(0.0, 1.0, 1.0, 0.5));
  EXPECT_EQ(Color::FromHsv(0.0, 1.0, 1.0, 0.5), (Color{1.0, 0.0, 0.0, 0.5}));
  const struct {
    double hue;
    Color expected;
  } sectors[] = {{1 / 12.0, {1.0, 0.5, 0.0, 1.0}}, {3 / 12.0, {0.5, 1.0, 0.0, 1.0}},
                 {5 / 12.0, {0.0, 1.0, 0.5, 1.0}}, {7 / 12.0, {0.0, 0.5, 1.0, 1.0}},
                 {9 / 12.0, {0.5, 0.0, 1.0, 1.0}}, {11 / 12.0, {1.0, 0.0, 0.5, 1.0}}};
  for (const auto& s : sectors) {
    const Color c = Color::FromHsv(s.hue, 1.0, 1.0, 1.0);
    EXPECT_NEAR(c.red, s.expected.red, 1e-9) << s.hue;
    EXPECT_NEAR(c.green, s.expected.green, 1e-9) << s.hue;
    EXPECT_NEAR(c.blue, s.expected.blue, 1e-9) << s.hue;
  }
  EXPECT_EQ(Color::FromHsv(1.5, 1.0, 1.0, 0.3), (Color{0.0, 0.0, 0.0, 0.3}));
  EXPECT_EQ(Color::FromHsv(std::nan(""), 1.0, 1.0, 0.3), (Color{0.0, 0.0, 0.0, 0.3}));
}

TEST(Color, FromRgbBytesAndInequality) {
  EXPECT_EQ(Color::FromRgbBytes(255, 0, 51), (Color{1.0, 0.0, 0.2, 1.0}));
  EXPECT_TRUE((Color{0, 0, 0, 1.0}) != (Color{0, 0, 0, 0.999999}));
}

}  // namespace
}  // namespace velmor

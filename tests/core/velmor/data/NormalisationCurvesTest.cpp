#include "velmor/data/NormalisationCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmor::data {
namespace {

struct Curve {
  const char* name;
  double (*normalise)(double, double, double);
  double (*denormalise)(double, double, double);
};

double NormaliseSquare(double value, double min, double max) { return NormalisePower(value, min, max, 2.0); }
double DenormaliseSquare(double position, double min, double max) { return DenormalisePower(position, min, max, 2.0); }

const Curve kCurves[] = {
    {"logarithmic", NormaliseLogarithmic, DenormaliseLogarithmic},
    {"cubic", NormaliseCubic, DenormaliseCubic},
    {"power", NormaliseSquare, DenormaliseSquare},
};

TEST(NormalisationCurvesTest, EveryCurveClampsAndInvertsInsideTheRange) {
  for (const Curve& curve : kCurves) {
    SCOPED_TRACE(curve.name);
    EXPECT_EQ(curve.normalise(10.0, 20.0, 20000.0), 0.0);
    EXPECT_EQ(curve.normalise(30000.0, 20.0, 20000.0), 1.0);
    // The logarithmic curve goes through log2 and pow, which round.
    EXPECT_NEAR(curve.denormalise(-0.5, 20.0, 20000.0), 20.0, 1e-9);
    EXPECT_NEAR(curve.denormalise(1.5, 20.0, 20000.0), 20000.0, 1e-9);
    for (const double value : {20.0, 100.0, 1234.5, 19999.0}) {
      EXPECT_NEAR(curve.denormalise(curve.normalise(value, 20.0, 20000.0), 20.0, 20000.0), value, value * 1e-9);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(curve.normalise(nan, 20.0, 20000.0)));
    EXPECT_TRUE(std::isnan(curve.denormalise(nan, 20.0, 20000.0)));
  }
}

TEST(NormalisationCurvesTest, CurvesPutTheMiddleWhereTheirShapeSays) {
  EXPECT_NEAR(NormaliseLogarithmic(std::sqrt(20.0 * 20000.0), 20.0, 20000.0), 0.5, 1e-12);
  EXPECT_NEAR(NormaliseCubic(2.0 + 8.0 / 8.0, 2.0, 10.0), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(DenormaliseCubic(0.5, 2.0, 10.0), 3.0);
  EXPECT_DOUBLE_EQ(DenormalisePower(0.5, 2.0, 10.0, 2.0), 4.0);
  EXPECT_DOUBLE_EQ(NormalisePower(4.0, 2.0, 10.0, 2.0), 0.5);
}

TEST(NormalisationCurvesTest, EmptyOrInvertedRangesNormaliseToZero) {
  for (const auto& [min, max] : {std::pair{5.0, 5.0}, std::pair{10.0, 5.0}}) {
    EXPECT_EQ(NormaliseLogarithmic(7.0, min, max), 0.0);
    EXPECT_EQ(NormaliseCubic(7.0, min, max), 0.0);
  }
}

}  // namespace
}  // namespace velmor::data

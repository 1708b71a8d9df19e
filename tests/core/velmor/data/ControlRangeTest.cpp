#include "velmor/data/ControlRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "velmor/data/DataValueTypes.h"

namespace velmor::data {
namespace {

ControlRange<double> Range(double min, double max, int kind, double exponent = 0.0) {
  ControlRange<double> range(min, max, min, kind);
  range.exponent = exponent;
  return range;
}

struct MappingCase {
  const char* name;
  ControlRange<double> range;
  double position;
  double value;
};

TEST(ControlRangeTest, MapFollowsTheKindsCurve) {
  const MappingCase cases[] = {
      {"linear is not clamped", Range(2.0, 10.0, 0), 1.5, 14.0},
      {"linear below", Range(2.0, 10.0, 0), -0.5, -2.0},
      {"logarithmic start", Range(20.0, 20000.0, 1), 0.0, 20.0},
      {"logarithmic middle", Range(20.0, 20000.0, 1), 0.5, std::sqrt(20.0 * 20000.0)},
      {"logarithmic end", Range(20.0, 20000.0, 1), 1.0, 20000.0},
      {"logarithmic below", Range(20.0, 20000.0, 1), -1.0, 20.0},
      {"power", Range(2.0, 10.0, 2, 2.0), 0.5, 4.0},
      {"power clamps", Range(2.0, 10.0, 2, 2.0), 2.0, 10.0},
      {"cubic", Range(2.0, 10.0, 3), 0.5, 3.0},
      {"unknown kind", Range(2.0, 10.0, 7), 0.5, 0.0},
  };
  for (const MappingCase& mapping : cases) {
    SCOPED_TRACE(mapping.name);
    EXPECT_NEAR(mapping.range.Map(mapping.position), mapping.value, 1e-9);
  }
  EXPECT_NEAR(Range(20.0, 20000.0, 1).Map(0.5), 632.46, 0.01);
}

TEST(ControlRangeTest, NormaliseInvertsMapAndClampsExceptWhenLinear) {
  const MappingCase cases[] = {
      {"linear is not clamped", Range(2.0, 10.0, 0), 1.5, 14.0},
      {"logarithmic", Range(20.0, 20000.0, 1), 0.5, std::sqrt(20.0 * 20000.0)},
      {"logarithmic above", Range(20.0, 20000.0, 1), 1.0, 50000.0},
      {"logarithmic below", Range(20.0, 20000.0, 1), 0.0, 1.0},
      {"power", Range(2.0, 10.0, 2, 2.0), 0.5, 4.0},
      {"cubic", Range(2.0, 10.0, 3), 0.5, 3.0},
      {"cubic above", Range(2.0, 10.0, 3), 1.0, 12.0},
      {"unknown kind", Range(2.0, 10.0, 7), 0.0, 5.0},
  };
  for (const MappingCase& mapping : cases) {
    SCOPED_TRACE(mapping.name);
    EXPECT_NEAR(mapping.range.Normalise(mapping.value), mapping.position, 1e-9);
  }
}

TEST(ControlRangeTest, DegenerateRangesNeverDivideByZero) {
  for (const int kind : {0, 1, 2, 3}) {
    SCOPED_TRACE(kind);
    const ControlRange<double> flat = Range(5.0, 5.0, kind, 2.0);
    EXPECT_EQ(flat.Normalise(5.0), 0.0);
    EXPECT_EQ(flat.Normalise(7.0), 0.0);
    EXPECT_EQ(flat.Map(0.5), 5.0);
  }
  const ControlRange<double> noExponent = Range(2.0, 10.0, 2, 0.0);
  EXPECT_EQ(noExponent.Normalise(6.0), 0.0);
  EXPECT_EQ(noExponent.Map(0.5), 10.0);
}

TEST(ControlRangeTest, WholeNumberValuesRoundLinearlyAndCutOtherwise) {
  DataValue<int> steps("Steps", 0, "steps", false, false);
  EXPECT_EQ(steps.Normalise(4.0), 0.0);
  EXPECT_EQ(steps.Denormalise(0.5), 0);

  steps.SetRange(std::make_unique<ControlRange<int>>(-10, 0, 0));
  EXPECT_DOUBLE_EQ(steps.Normalise(-5.0), 0.5);
  // -7.5 rounds away from zero; -2.5 too.
  EXPECT_EQ(steps.Denormalise(0.25), -8);
  EXPECT_EQ(steps.Denormalise(0.75), -3);

  steps.SetRange(std::make_unique<ControlRange<int>>(0, 10, 0, ControlRange<int>::Cubic));
  // 0.9^3 x 10 = 7.29 is cut to 7.
  EXPECT_EQ(steps.Denormalise(0.9), 7);
  EXPECT_NEAR(steps.Normalise(8.0), std::cbrt(0.8), 1e-12);
}

}  // namespace
}  // namespace velmor::data

#include "model/CurveSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "GroupCommand.h"
#include "ModelTestSupport.h"
#include "model/GroupTypes.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using Method = KeyFrame::InterpolationMethod;
using testing::Answer;
using testing::kSuccess;
using velmor::testing::LogCapture;

// (time, value, method, curvature)
struct Point {
  double time;
  double value;
  Method method;
  double curvature = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "(" << point.time << ", " << point.value << ", " << static_cast<int>(point.method) << ", "
               << point.curvature << ")";
  }
};

std::vector<Point> Points(const CurveSequence& curve) {
  std::vector<Point> points;
  for (const KeyFrame* keyFrame : GetKeyFrames(curve)) {
    points.push_back({keyFrame->Time().Get(), keyFrame->Value().Get(), keyFrame->Interpolation().Get(),
                      keyFrame->Curvature().Get()});
  }
  return points;
}

// A curve inside the tree beside a node whose values it can target.
class CurveFixture : public testing::ModelFixture {
 protected:
  CurveFixture() : serialization(true, true, factory, nullptr) {
    RegisterGroupTypes(factory);
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    auto* project = application->AddChild(
        std::make_unique<data::DataGroup>("project", "test project", data::ALLOW_ANY_CHILDREN));
    node = project->AddChild(std::make_unique<data::DataGroup>("node", "test node", data::ALLOW_NO_CHILDREN));
    frequency = node->AddValue("Frequency", 20.0, "frequency", false, false);
    frequency->SetRange(std::make_unique<data::ControlRange<double>>(20.0, 20000.0, 20.0, 1));
    level = node->AddValue("Level", 0.0, "level", false, false);
    steps = node->AddValue("Steps", 0, "steps", false, false);
    steps->SetRange(std::make_unique<data::ControlRange<int>>(0, 10, 0));
    gain = node->AddValue("Gain", 0.0f, "gain", false, false);
    on = node->AddValue("On", false, "on", false, false);
    label = node->AddValue<std::string>("Label", "", "label", false, false);
    curve = static_cast<CurveSequence*>(project->AddChild(std::make_unique<CurveSequence>()));
    Target(*level);
  }

  // The tree goes before the factory and serialiser it refers to.
  ~CurveFixture() override { core.reset(); }

  void Target(const data::Data& value) { curve->TargetParameterId().Set(value.GetId(), nullptr); }

  void Add(const std::vector<Point>& points) {
    for (const Point& point : points) {
      curve->AddKeyFrame(point.time, point.value, point.method, point.curvature, std::nullopt, nullptr);
    }
  }

  Answer SendToCurve(const std::string& name, const std::string& parameters) {
    return Send("application.project.curveSequence[0]", name, parameters);
  }

  data::DataGroupFactory factory;
  data::DataGroupSerializationJSON serialization;
  data::DataGroup* node = nullptr;
  data::DataValue<double>* frequency = nullptr;
  data::DataValue<double>* level = nullptr;
  data::DataValue<int>* steps = nullptr;
  data::DataValue<float>* gain = nullptr;
  data::DataValue<bool>* on = nullptr;
  data::DataValue<std::string>* label = nullptr;
  CurveSequence* curve = nullptr;
};

TEST_F(CurveFixture, ValuesInDeclarationOrderWithTheirFlags) {
  struct Row {
    const char* name;
    const char* defaultText;
    const char* description;
    bool noUndo;
  };
  const auto expect = [](const data::DataGroup& group, const char* description, const std::vector<Row>& rows) {
    EXPECT_STREQ(group.GetDescription(), description);
    ASSERT_EQ(group.GetValues().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& value = *group.GetValues()[i];
      SCOPED_TRACE(rows[i].name);
      EXPECT_EQ(value.GetName(), rows[i].name);
      EXPECT_EQ(value.ToString(), rows[i].defaultText);
      EXPECT_STREQ(value.GetDescription(), rows[i].description);
      EXPECT_EQ(value.IsExcludedFromUndo(), rows[i].noUndo);
      EXPECT_TRUE(value.IsFullSerialisationOnly());
    }
  };
  const std::string zero = "0.0000000000";
  expect(CurveSequence(), "CurveSequence group",
         {{"Name", "Default", "Name of this sequence", false},
          {"Idle", "0", "Whether the sequence is idle", true},
          {"Type", "0", "The type of the curve sequence", false},
          {"TargetParameterId", "-1",
           "For parameter automation this is the ID of the data value this curve sequence targets", true},
          {"ControlNumber", "-1", "For control change events this is the control type", true},
          {"TimeBase", "1", "The time base used for the sequence", true},
          {"Enabled", "1", "Curves that are not enabled will not produce any events", true},
          {"KeyFramesBatchCount", "0", "The number of batch updates that are currently active.", false}});
  expect(KeyFrame(), "KeyFrame group",
         {{"Time", zero.c_str(),
           "The time of the keyframe, in ticks or seconds, relative to the start of the sequence. It must be the "
           "same timebase as the sequence to which it belongs.",
           false},
          {"Value", zero.c_str(), "The value that the parameter must have at the time given.", false},
          {"Interpolation", "0", "The interpolation method used between consecutive keyframes.", false},
          {"Curvature", zero.c_str(), "A value describing the curvature of the interpolation between consecutive keyframes.",
           false}});
  // The full JSON form writes them in that order.
  curve->AddKeyFrame(1.0, 2.0, std::nullopt, std::nullopt, std::nullopt, nullptr);
  const std::string text = serialization.Serialize(*curve);
  std::size_t position = 0;
  for (const char* name : {"\"Name\"", "\"Idle\"", "\"Type\"", "\"TargetParameterId\"", "\"ControlNumber\"",
                           "\"TimeBase\"", "\"Enabled\"", "\"KeyFramesBatchCount\"", "\"Time\"", "\"Value\"",
                           "\"Interpolation\"", "\"Curvature\""}) {
    const std::size_t found = text.find(name, position);
    ASSERT_NE(found, std::string::npos) << name << " in " << text;
    position = found;
  }
  EXPECT_FALSE(KeyFrame().IsChildAllowed(KeyFrame()));
  EXPECT_FALSE(curve->IsChildAllowed(*node));
}

TEST_F(CurveFixture, AddKeyFrameReadsItsParametersStrictly) {
  struct Case {
    const char* parameters;
    Answer answer;
    std::vector<Point> added;
  };
  const Answer missing{"INVALID_COMMAND", "Add key frame command will always specify the time and value."};
  const Answer invalid{"INVALID_COMMAND", "Invalid interpolation method specified."};
  const Case cases[] = {
      {R"({"time":10,"value":0.5})", kSuccess, {{10.0, 0.5, Method::Linear}}},
      {R"({"time":10.5,"value":1,"interpolation":"2"})", kSuccess, {{10.5, 1.0, Method::Curved}}},
      {R"({"time":1,"value":1,"interpolation":" +2 steps"})", kSuccess, {{1.0, 1.0, Method::Curved}}},
      {R"({"time":1,"value":1,"interpolation":"0"})", kSuccess, {{1.0, 1.0, Method::Step}}},
      // Of another JSON type the method counts as missing.
      {R"({"time":1,"value":1,"interpolation":0})", kSuccess, {{1.0, 1.0, Method::Linear}}},
      {R"({"time":"1","value":1})", missing, {}},
      {R"({"value":1})", missing, {}},
      {R"({"time":1,"value":1,"interpolation":"-1"})", invalid, {}},
      {R"({"time":1,"value":1,"interpolation":"3"})", invalid, {}},
      {R"({"time":1,"value":1,"interpolation":"linear"})", invalid, {}},
      {R"({"time":1,"value":1,"interpolation":"4294967298"})", invalid, {}},
  };
  for (const Case& command : cases) {
    SCOPED_TRACE(command.parameters);
    curve->RemoveAllChildren(nullptr);
    EXPECT_EQ(SendToCurve("AddKeyFrame", command.parameters), command.answer);
    EXPECT_EQ(Points(*curve), command.added);
  }
  // A control-change curve steps by default, and the command also reaches it by identifier.
  curve->RemoveAllChildren(nullptr);
  curve->Type().Set(CurveSequence::CurveType::ControlChange, nullptr);
  EXPECT_EQ(testing::SendToGroup(*curve, "AddKeyFrame", R"({"time":3,"value":0.25})", caller).type,
            data::CommandResponse::SUCCESS);
  EXPECT_EQ(Points(*curve), (std::vector<Point>{{3.0, 0.25, Method::Step}}));
}

TEST_F(CurveFixture, RemoveKeyFrameTakesTheLastMatchAndUndoes) {
  registry.EnableUndo();
  Add({{0.0, 0.0, Method::Linear}, {960.0, 1.0, Method::Curved, 0.5}, {960.0, 1.0, Method::Linear}});
  KeyFrame* first = GetKeyFrame(*curve, 0);
  KeyFrame* second = GetKeyFrame(*curve, 1);
  EXPECT_EQ(SendToCurve("RemoveKeyFrame", R"({"time":960,"value":1})"), kSuccess);
  EXPECT_EQ(GetKeyFrames(*curve), (std::vector<KeyFrame*>{first, second}));
  // The removed key frame was last: its curved predecessor now ends linearly.
  EXPECT_EQ(Points(*curve)[1], (Point{960.0, 1.0, Method::Linear}));

  EXPECT_EQ(SendToCurve("RemoveKeyFrame", R"({"time":960,"value":2})"),
            (Answer{"INVALID_COMMAND", "Failed to remove the key frame because it didn't exist"}));
  EXPECT_EQ(SendToCurve("RemoveKeyFrame", R"({"time":960})"),
            (Answer{"INVALID_COMMAND", "Remove key frame command will always specify the time and value."}));

  registry.GetActionList()->Undo();
  EXPECT_EQ(Points(*curve), (std::vector<Point>{{0.0, 0.0, Method::Linear},
                                                {960.0, 1.0, Method::Curved, 0.5},
                                                {960.0, 1.0, Method::Linear}}));
  registry.GetActionList()->Redo();
  EXPECT_EQ(GetKeyFrameCount(*curve), 2);
}

TEST_F(CurveFixture, EqualTimesMakeAJumpReadFromEitherSide) {
  Add({{0.0, 0.0, Method::Step}, {100.0, 0.2, Method::Linear}, {100.0, 0.8, Method::Linear},
       {200.0, 1.0, Method::Linear}});
  // A key frame added later at an earlier time still goes to its place.
  curve->AddKeyFrame(50.0, 0.1, Method::Step, std::nullopt, std::nullopt, nullptr);
  EXPECT_EQ(Points(*curve)[1].time, 50.0);
  EXPECT_EQ(curve->GetValueAt(100.0, CurveSequence::kFromTheRight), 0.8);
  // From the left the step before holds.
  EXPECT_EQ(curve->GetValueAt(100.0, CurveSequence::kFromTheLeft), 0.1);
  EXPECT_EQ(curve->GetValueAt(75.0, CurveSequence::kFromTheLeft), 0.1);
  EXPECT_DOUBLE_EQ(curve->GetValueAt(150.0, CurveSequence::kFromTheLeft), 0.9);
  EXPECT_EQ(curve->GetValueAt(-5.0, CurveSequence::kFromTheLeft), 0.0);
  EXPECT_EQ(curve->GetValueAt(500.0, CurveSequence::kFromTheRight), 1.0);
  // Moving a key frame in time re-sorts it.
  GetKeyFrame(*curve, 0)->Time().Set(300.0, nullptr);
  EXPECT_EQ(Points(*curve).back(), (Point{300.0, 0.0, Method::Step}));
}

TEST_F(CurveFixture, SegmentsInterpolateInTheTargetsControlPositions) {
  Target(*frequency);
  EXPECT_FALSE(curve->HasDiscreteValues());
  Add({{0.0, 20.0, Method::Linear}, {1000.0, 20000.0, Method::Linear}});
  // Halfway in control position is the geometric middle of a logarithmic range.
  EXPECT_NEAR(curve->GetValueAt(500.0, 0), std::sqrt(20.0 * 20000.0), 1e-6);

  curve->RemoveAllChildren(nullptr);
  Target(*steps);
  EXPECT_TRUE(curve->HasDiscreteValues());
  Add({{0.0, 0.0, Method::Linear}, {1000.0, 10.0, Method::Linear}});
  EXPECT_EQ(curve->GetValueAt(250.0, 0), 3.0);

  // A curved segment bends in control position as well.
  curve->RemoveAllChildren(nullptr);
  Target(*level);
  Add({{0.0, 0.0, Method::Curved, 0.5}, {1.0, 1.0, Method::Linear}});
  EXPECT_DOUBLE_EQ(curve->GetValueAt(0.5, 0), 15.0 / 255.0);
}

TEST_F(CurveFixture, NormalisersFallBackToIdentityWithAnError) {
  LogCapture log;
  const auto expectIdentity = [this] {
    const auto normalisers = curve->GetNormalisers();
    EXPECT_EQ(normalisers.normalise(1234.5), 1234.5);
    EXPECT_EQ(normalisers.denormalise(0.25), 0.25);
  };
  Target(*label);
  expectIdentity();
  EXPECT_EQ(log.Messages(channel::Model, Severity::Error),
            std::vector<std::string>{"Normalisation is not possible on " + label->GetEndpointString()});
  log.Clear();
  curve->TargetParameterId().Set(data::Id(), nullptr);
  expectIdentity();
  EXPECT_EQ(log.Messages(channel::Model, Severity::Error),
            std::vector<std::string>{"The TargetParameterId must be valid for a parameter curve sequence"});
  // Pitch bend needs no target.
  log.Clear();
  curve->Type().Set(CurveSequence::CurveType::PitchBend, nullptr);
  expectIdentity();
  EXPECT_TRUE(log.Lines().empty());
}

TEST(CurveMathTest, ExponentialSegments) {
  EXPECT_EQ(CurvatureToBase(0.0), 1.0);
  EXPECT_EQ(CurvatureToBase(1.0), 65536.0);
  EXPECT_EQ(CurvatureToBase(-1.0), 1.0 / 65536.0);
  EXPECT_DOUBLE_EQ(ExponentialInterpolate(256.0, 0.5, {0.0, 0.0}, {1.0, 1.0}), 15.0 / 255.0);
  EXPECT_DOUBLE_EQ(ExponentialInterpolate(1.0, 30.0, {20.0, 2.0}, {60.0, 6.0}), 3.0);
  // A negative curvature mirrors the shape.
  EXPECT_DOUBLE_EQ(ExponentialInterpolate(1.0 / 256.0, 0.5, {0.0, 0.0}, {1.0, 1.0}), 240.0 / 255.0);
  EXPECT_EQ(ExponentialInterpolate(256.0, 5.0, {5.0, 1.0}, {5.0, 2.0}), 2.0);
}

TEST_F(CurveFixture, EmptyCurvesAnswerWithoutKeyFrames) {
  EXPECT_EQ(curve->GetValueAt(10.0, 0), 0.0);
  EXPECT_EQ(curve->SplitAt(10.0), nullptr);
  curve->TruncateAt(10.0);
  curve->RepeatKeyFrames(10.0, 20.0, nullptr);
  EXPECT_EQ(GetKeyFrameCount(*curve), 0);
  EXPECT_EQ(curve->GetInterpolationAt(10.0), Method::Linear);
  EXPECT_EQ(curve->GetCurvaturesAt(10.0), std::make_pair(0.0, 0.0));
  curve->Type().Set(CurveSequence::CurveType::PitchBend, nullptr);
  EXPECT_EQ(curve->GetInterpolationAt(10.0), Method::Step);
}

TEST_F(CurveFixture, SplittingKeepsTheValues) {
  Add({{0.0, 0.0, Method::Curved, 1.0}, {100.0, 1.0, Method::Step}, {200.0, 0.5, Method::Linear},
       {300.0, 0.0, Method::Linear}});
  std::vector<double> before;
  for (double time = 0.0; time <= 320.0; time += 10.0) before.push_back(curve->GetValueAt(time, 0));
  EXPECT_EQ(curve->GetInterpolationAt(50.0), Method::Curved);
  EXPECT_EQ(curve->GetCurvaturesAt(50.0), std::make_pair(0.5, 0.5));
  EXPECT_EQ(curve->GetCurvaturesAt(0.0), std::make_pair(1.0, 1.0));

  KeyFrame* middle = curve->SplitAt(50.0);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(Points(*curve)[0], (Point{0.0, 0.0, Method::Curved, 0.5}));
  EXPECT_EQ(Points(*curve)[1].curvature, 0.5);
  EXPECT_EQ(middle->Interpolation().Get(), Method::Curved);
  EXPECT_EQ(curve->SplitAt(150.0)->Interpolation().Get(), Method::Step);
  EXPECT_DOUBLE_EQ(curve->SplitAt(250.0)->Value().Get(), 0.25);
  EXPECT_EQ(curve->SplitAt(400.0)->Value().Get(), 0.0);
  EXPECT_EQ(GetKeyFrameCount(*curve), 8);
  std::size_t sample = 0;
  for (double time = 0.0; time <= 320.0; time += 10.0) {
    EXPECT_NEAR(curve->GetValueAt(time, 0), before[sample++], 1e-12) << time;
  }
}

TEST_F(CurveFixture, TruncatingKeepsTheValueAtTheCut) {
  Add({{0.0, 0.0, Method::Linear}, {3840.0, 1.0, Method::Linear}});
  curve->TruncateAt(2000.0);
  ASSERT_EQ(GetKeyFrameCount(*curve), 2);
  EXPECT_EQ(Points(*curve)[1].time, 2000.0);
  EXPECT_NEAR(Points(*curve)[1].value, 2000.0 / 3840.0, 1e-12);

  curve->RemoveAllChildren(nullptr);
  Add({{0.0, 0.0, Method::Step}, {3840.0, 1.0, Method::Linear}});
  curve->TruncateAt(2000.0);
  EXPECT_EQ(Points(*curve), (std::vector<Point>{{0.0, 0.0, Method::Step}}));

  // A curved segment cut in the middle keeps its shape; every key frame after the cut goes.
  curve->RemoveAllChildren(nullptr);
  Add({{0.0, 0.0, Method::Curved, 1.0}, {100.0, 1.0, Method::Linear}, {200.0, 0.0, Method::Linear}});
  const double atQuarter = curve->GetValueAt(25.0, 0);
  curve->TruncateAt(50.0);
  EXPECT_EQ(Points(*curve).size(), 2u);
  EXPECT_EQ(Points(*curve)[0].curvature, 0.5);
  EXPECT_NEAR(curve->GetValueAt(25.0, 0), atQuarter, 1e-12);

  // With every key frame at or after the cut, one key frame remains at the cut.
  curve->TruncateAt(0.0);
  EXPECT_EQ(Points(*curve), (std::vector<Point>{{0.0, 0.0, Method::Linear}}));
}

TEST_F(CurveFixture, RepeatingARampJumpsAtTheSeam) {
  Add({{0.0, 0.0, Method::Linear}, {3840.0, 1.0, Method::Linear}});
  curve->RepeatKeyFrames(3840.0, 7680.0, nullptr);
  EXPECT_EQ(Points(*curve), (std::vector<Point>{{0.0, 0.0, Method::Linear},
                                                {3840.0, 1.0, Method::Linear},
                                                {3840.0, 0.0, Method::Linear},
                                                {7680.0, 1.0, Method::Linear}}));
  // An old length of 0 repeats nothing.
  curve->RepeatKeyFrames(0.0, 7680.0, nullptr);
  EXPECT_EQ(GetKeyFrameCount(*curve), 4);
}

TEST_F(CurveFixture, RepeatingKeepsTheValuesOfEveryRepetition) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    double newLength;
  };
  const Case cases[] = {
      {"curved, cut inside a segment", {{0.0, 0.0, Method::Linear}, {1000.0, 1.0, Method::Curved, 0.5},
                                        {3000.0, 0.0, Method::Linear}}, 9500.0},
      {"open end, starting late", {{500.0, 0.2, Method::Linear}, {2000.0, 0.8, Method::Linear}}, 10000.0},
      {"steps", {{0.0, 0.3, Method::Step}, {1500.0, 0.6, Method::Step}}, 7000.0},
  };
  const double length = 4000.0;
  for (const Case& repeat : cases) {
    SCOPED_TRACE(repeat.name);
    curve->RemoveAllChildren(nullptr);
    Add(repeat.points);
    std::vector<double> pattern;
    for (double time = 0.0; time < length; time += 100.0) pattern.push_back(curve->GetValueAt(time, 1));
    curve->RepeatKeyFrames(length, repeat.newLength, nullptr);
    for (double time = length; time < repeat.newLength; time += 100.0) {
      const auto index = static_cast<std::size_t>(std::fmod(time, length) / 100.0);
      EXPECT_NEAR(curve->GetValueAt(time, 1), pattern[index], 1e-9) << time;
    }
    EXPECT_LE(Points(*curve).back().time, repeat.newLength);
  }
}

TEST_F(CurveFixture, RemovingARangeKeepsTheNamedKeyFrames) {
  Add({{0.0, 0.0, Method::Linear}, {10.0, 1.0, Method::Curved, 0.2}, {20.0, 0.5, Method::Curved, 0.3},
       {30.0, 0.0, Method::Linear}, {40.0, 0.0, Method::Linear}});
  const std::unordered_set<data::Id> keep{data::Id(GetKeyFrame(*curve, 1)->GetId())};
  // The end is not in the range; a curved key frame left last turns linear.
  curve->RemoveKeyFramesInRange(5.0, 40.0, &keep);
  EXPECT_EQ(Points(*curve), (std::vector<Point>{{0.0, 0.0, Method::Linear},
                                                {10.0, 1.0, Method::Curved, 0.2},
                                                {40.0, 0.0, Method::Linear}}));
  curve->RemoveKeyFramesInRange(35.0, 45.0);
  EXPECT_EQ(Points(*curve).back(), (Point{10.0, 1.0, Method::Linear}));
  curve->RemoveKeyFramesInRange(0.0, 100.0);
  EXPECT_EQ(GetKeyFrameCount(*curve), 0);
}

TEST_F(CurveFixture, ApplyingAValueSetsTheTargetByItsType) {
  LogCapture log;
  Target(*gain);
  curve->ApplyValueToTarget(0.5);
  EXPECT_EQ(gain->Get(), 0.5f);
  Target(*level);
  curve->ApplyValueToTarget(0.75);
  EXPECT_EQ(level->Get(), 0.75);
  Target(*on);
  curve->ApplyValueToTarget(2.0);
  EXPECT_TRUE(on->Get());
  EXPECT_TRUE(log.Lines().empty());

  Target(*steps);
  curve->ApplyValueToTarget(4.0);
  EXPECT_EQ(steps->Get(), 0);
  curve->TargetParameterId().Set(data::Id(), nullptr);
  curve->ApplyValueToTarget(4.0);
  EXPECT_EQ(log.Messages(channel::Model, Severity::Error),
            (std::vector<std::string>{"Curve sequence target parameter type not supported.",
                                      "Curve sequence target parameter does not exist."}));
}

}  // namespace
}  // namespace velmor::tidewheel::model

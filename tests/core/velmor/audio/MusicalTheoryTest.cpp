#include <gtest/gtest.h>

#include <set>

#include "support/LogCapture.h"
#include "velmor/audio/Note.h"
#include "velmor/audio/Scale.h"

namespace velmor::musical_theory {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Type = Scale::Type;

Note N(std::int32_t pitchClass) { return static_cast<Note>(pitchClass); }

TEST(MusicalTheoryTest, NoteDistanceIsTheShortestSignedStep) {
  const struct {
    std::int32_t from, to, distance;
  } cases[] = {{0, 7, -5}, {0, 5, 5}, {0, 6, -6}, {7, 0, 5}, {3, 3, 0}, {11, 0, 1}, {0, 11, -1}};
  for (const auto& step : cases) {
    EXPECT_EQ(NoteDistance(N(step.from), N(step.to)), step.distance) << step.from << " to " << step.to;
  }
  LogCapture log;
  ErrorHookRecorder hook;
  EXPECT_EQ(NoteDistance(INVALID_NOTE, N(3)), 0);
  EXPECT_EQ(NoteDistance(N(3), INVALID_NOTE), 0);
  EXPECT_EQ(log.Messages(channel::MusicalTheory, Severity::Error).size(), 2u);
  EXPECT_TRUE(
      log.Contains(channel::MusicalTheory, Severity::Error, "Cannot determine distance between invalid notes."));
  EXPECT_EQ(hook.Calls(), 2);
}

TEST(MusicalTheoryTest, ScaleNotesFollowTheScaleFromItsRoot) {
  EXPECT_EQ(Scale::GetNotes(N(0), Type::IONIAN), (std::vector<Note>{N(0), N(2), N(4), N(5), N(7), N(9), N(11)}));
  EXPECT_EQ(Scale::GetNotes(N(9), Type::AEOLIAN), (std::vector<Note>{N(9), N(11), N(0), N(2), N(4), N(5), N(7)}));
  EXPECT_EQ(Scale::GetNotes(N(5), Type::CHROMATIC).size(), 12u);
  EXPECT_EQ(Scale::GetNotes(N(5), Type::CHROMATIC)[7], N(0));
  EXPECT_TRUE(Scale::GetNotes(INVALID_NOTE, Type::IONIAN).empty());
  EXPECT_TRUE(Scale::GetNotes(N(0), static_cast<Type>(5)).empty());
}

TEST(MusicalTheoryTest, KeysOfScales) {
  EXPECT_EQ(Scale::GetKey(N(9), Type::AEOLIAN), 7);
  EXPECT_EQ(Scale::GetKey(N(0), Type::IONIAN), 19);
  EXPECT_EQ(Scale::GetKey(N(8), Type::AEOLIAN), 0);
  EXPECT_EQ(Scale::GetKey(N(4), Type::IONIAN), 23);
  EXPECT_EQ(Scale::GetKey(N(11), Type::IONIAN), 12);
  EXPECT_EQ(Scale::GetKey(INVALID_NOTE, Type::IONIAN), -1);
  EXPECT_EQ(Scale::GetKey(N(0), Type::CHROMATIC), -1);
  // Every root of both types has exactly one key.
  for (Type type : {Type::IONIAN, Type::AEOLIAN}) {
    std::set<std::int32_t> keys;
    for (std::int32_t root = 0; root < 12; ++root) keys.insert(Scale::GetKey(N(root), type));
    EXPECT_EQ(keys.size(), 12u);
    EXPECT_EQ(*keys.begin(), type == Type::AEOLIAN ? 0 : 12);
  }
}

TEST(MusicalTheoryTest, ScaleMapsBetweenTypes) {
  using Map = Scale::Map;
  const Map identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  LogCapture log;
  EXPECT_EQ(Scale::GetScaleMap(Type::IONIAN, Type::AEOLIAN), (Map{0, 1, 2, 3, 3, 5, 6, 7, 8, 8, 10, 10}));
  EXPECT_EQ(Scale::GetScaleMap(Type::AEOLIAN, Type::IONIAN), (Map{0, 1, 2, 4, 4, 5, 6, 7, 9, 9, 11, 11}));
  EXPECT_EQ(Scale::GetScaleMap(Type::CHROMATIC, Type::IONIAN), (Map{0, 2, 2, 4, 4, 5, 7, 7, 9, 9, 11, 11}));
  EXPECT_EQ(Scale::GetScaleMap(Type::CHROMATIC, Type::AEOLIAN), (Map{0, 2, 2, 3, 3, 5, 7, 7, 8, 8, 10, 10}));
  EXPECT_EQ(Scale::GetScaleMap(Type::AEOLIAN, Type::CHROMATIC), identity);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Scale::GetScaleMap(Type::IONIAN, Type::IONIAN), identity);
  EXPECT_EQ(log.Messages(channel::MusicalTheory, Severity::Warning),
            std::vector<std::string>{
                "The specified scale conversions are not supported. Scale map defaulting to chromatic (passthrough)."});
}

}  // namespace
}  // namespace velmor::musical_theory

#include <gtest/gtest.h>

#include "SongViewTestSupport.h"
#include "support/LogCapture.h"
#include "velmor/format/reader/SampleEndRepair.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;

class SampleEndRepairTest : public model::testing::SongFixture {};

TEST_F(SampleEndRepairTest, AudioClipSamplesEndTheClipLengthFromTheirStartOrBeforeItWhenReversed) {
  audio::model::Sample& forward = *AddAudioClip(*audioTracks[0], 0, 3840)->GetSample();
  forward.StartPosition().Set(0.5, nullptr);
  forward.EndPosition().Set(9.0, nullptr);
  audio::model::Sample& reversed = *AddAudioClip(*audioTracks[1], 0, 1920)->GetSample();
  model::testing::SetValue(reversed, "Reverse", true);
  reversed.StartPosition().Set(1.5, nullptr);
  reversed.EndPosition().Set(9.0, nullptr);

  RepairSampleEndPositions(*arrangement, 120.0);
  EXPECT_DOUBLE_EQ(forward.EndPosition().Get(), 2.5);
  EXPECT_DOUBLE_EQ(reversed.EndPosition().Get(), 0.5);

  RepairSampleEndPositions(*arrangement, 60.0);
  EXPECT_DOUBLE_EQ(forward.EndPosition().Get(), 4.5);
}

TEST_F(SampleEndRepairTest, AClipWithoutItsSampleIsSkippedAndTheOthersAreRepaired) {
  ::velmor::testing::LogCapture log;
  model::Clip& lost = *AddAudioClip(*audioTracks[0], 0, 3840);
  lost.SampleId().Set(data::Id(), nullptr);
  audio::model::Sample& kept = *AddAudioClip(*audioTracks[1], 0, 3840)->GetSample();
  kept.EndPosition().Set(9.0, nullptr);

  RepairSampleEndPositions(*arrangement, 120.0);
  EXPECT_DOUBLE_EQ(kept.EndPosition().Get(), 2.0);
}

}  // namespace
}  // namespace velmor::format

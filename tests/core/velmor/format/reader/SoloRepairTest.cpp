#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ReaderTestSupport.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/TrackChannel.h"
#include "velmor/format/reader/SoloRepair.h"

namespace velmor::format::testing {
namespace {

struct Flags {
  bool soloed;
  bool soloedOut;
  friend bool operator==(const Flags&, const Flags&) = default;
};

class SoloRepairTest : public ReaderFixture {
 protected:
  model::MuteSoloNode& AddChannel(data::DataGroup& channel, bool soloed) {
    model::MuteSoloNode& node = *model::GetMuteSolo(AddChannelStrip(channel));
    data::GetTypedValue<bool>(node, "Soloed")->Set(soloed, nullptr);
    return node;
  }
  model::MuteSoloNode& AddDeckChannel(bool soloed) {
    return AddChannel(*audioGraph_->AddChild(std::make_unique<model::DeckChannel>()), soloed);
  }
  static Flags FlagsOf(const model::MuteSoloNode& node) {
    return {ValueOf<bool>(node, "Soloed"), ValueOf<bool>(node, "SoloedOut")};
  }
};

TEST_F(SoloRepairTest, ASoloedDeckChannelSolosOutTheOthers) {
  model::MuteSoloNode& a = AddDeckChannel(true);
  model::MuteSoloNode& b = AddDeckChannel(false);
  // A deck channel without a strip is skipped.
  audioGraph_->AddChild(std::make_unique<model::DeckChannel>());
  RepairSoloStates(*audioGraph_);
  EXPECT_EQ(FlagsOf(a), (Flags{true, false}));
  EXPECT_EQ(FlagsOf(b), (Flags{false, true}));
}

TEST_F(SoloRepairTest, NobodySoloedSolosNobodyOut) {
  model::MuteSoloNode& a = AddDeckChannel(false);
  model::MuteSoloNode& track = AddChannel(*audioGraph_->AddChild(std::make_unique<model::SceneTrackChannel>()), false);
  RepairSoloStates(*audioGraph_);
  EXPECT_EQ(FlagsOf(a), (Flags{false, false}));
  EXPECT_EQ(FlagsOf(track), (Flags{false, false}));
}

TEST_F(SoloRepairTest, ASoloedPadSolosItsOwnDeckChannelAndOutTheOtherPads) {
  model::MuteSoloNode& other = AddDeckChannel(true);
  auto* channel = audioGraph_->AddChild(std::make_unique<model::DeckChannel>());
  model::MuteSoloNode& own = AddChannel(*channel, false);
  data::DataGroup* drums = channel->AddChild(std::make_unique<model::DrumsDeck>());
  std::vector<model::MuteSoloNode*> pads;
  for (int pad = 0; pad < 4; ++pad) pads.push_back(&AddChannel(*drums, pad == 3));

  RepairSoloStates(*audioGraph_);
  EXPECT_EQ(FlagsOf(other), (Flags{true, false}));
  EXPECT_EQ(FlagsOf(own), (Flags{true, false}));
  for (int pad = 0; pad < 3; ++pad) EXPECT_EQ(FlagsOf(*pads[pad]), (Flags{false, true})) << pad;
  EXPECT_EQ(FlagsOf(*pads[3]), (Flags{true, false}));
}

TEST_F(SoloRepairTest, TheSceneTrackAndAudioTracksFormOneGroup) {
  model::MuteSoloNode& deck = AddDeckChannel(false);
  model::MuteSoloNode& scene = AddChannel(*audioGraph_->AddChild(std::make_unique<model::SceneTrackChannel>()), false);
  model::MuteSoloNode& soloed = AddChannel(*audioGraph_->AddChild(std::make_unique<model::AudioTrackChannel>()), true);
  audioGraph_->AddChild(std::make_unique<model::AudioTrackChannel>());
  RepairSoloStates(*audioGraph_);
  EXPECT_EQ(FlagsOf(deck), (Flags{false, false}));
  EXPECT_EQ(FlagsOf(scene), (Flags{false, true}));
  EXPECT_EQ(FlagsOf(soloed), (Flags{true, false}));
}

}  // namespace
}  // namespace velmor::format::testing

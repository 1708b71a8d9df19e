#include <gtest/gtest.h>

#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/DeckNodes.h"

namespace velmor::tidewheel::model {
namespace {

class DeckNodesTest : public testing::AudioNodeFixture {
 protected:
  DeckNodesTest() { colors = static_cast<AudioDeckColorCollection*>(AddToTree(Make("audioDeckColorCollection"))); }

  std::vector<Color> Palette() const {
    return data::GetTypedValue<std::vector<Color>>(*colors, "Colors")->Get();
  }

  AudioDeckColorCollection* colors = nullptr;
};

TEST_F(DeckNodesTest, ColoursAreHandedOutInTurnAndStartAgain) {
  const std::vector<Color> palette = Palette();
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[0].ToHexString(), "f8821aff");
  EXPECT_EQ(palette[15].ToHexString(), "474ba0ff");
  for (int round = 0; round < 2; ++round) {
    for (const Color& expected : palette) EXPECT_EQ(colors->TakeNextColor().ToHexString(), expected.ToHexString());
  }
  EXPECT_EQ(colors->GetValue("CurrentColorIndex")->ToString(), "0");
}

TEST_F(DeckNodesTest, AnIndexOutsideThePaletteOrAnEmptyPaletteIsNoFault) {
  const std::vector<Color> palette = Palette();
  EXPECT_EQ(SetData(*colors->GetValue("CurrentColorIndex"), "-1"), testing::kSuccess);
  EXPECT_EQ(colors->TakeNextColor().ToHexString(), palette[15].ToHexString());
  EXPECT_EQ(SetData(*colors->GetValue("CurrentColorIndex"), "35"), testing::kSuccess);
  EXPECT_EQ(colors->TakeNextColor().ToHexString(), palette[3].ToHexString());
  EXPECT_EQ(colors->GetValue("CurrentColorIndex")->ToString(), "4");
  data::GetTypedValue<std::vector<Color>>(*colors, "Colors")->Set({}, &caller);
  EXPECT_EQ(colors->TakeNextColor().ToHexString(), "ff00ffcc");
}

}  // namespace
}  // namespace velmor::tidewheel::model

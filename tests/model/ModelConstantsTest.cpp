#include <gtest/gtest.h>

#include "model/ModelConstants.h"

namespace velmor::tidewheel::model {
namespace {

// The presets in leaf-index order: categories in list order, presets in category order.
std::vector<EffectPreset> Leaves() {
  std::vector<EffectPreset> leaves;
  for (const std::string& category : EFFECT_CATEGORIES) {
    const auto& presets = EFFECTS_CATEGORY_MAP.at(category);
    leaves.insert(leaves.end(), presets.begin(), presets.end());
  }
  return leaves;
}

TEST(ModelConstantsTest, EffectPresetsAreNumberedAcrossCategoriesInListOrder) {
  ASSERT_EQ(EFFECT_CATEGORIES.size(), 14u);
  EXPECT_EQ(EFFECT_CATEGORIES.front(), "None");
  EXPECT_EQ(EFFECT_CATEGORIES.back(), "Limiter");
  EXPECT_EQ(EFFECTS_CATEGORY_MAP.size(), EFFECT_CATEGORIES.size()) << "every category, nothing else";
  EXPECT_TRUE(EFFECTS_CATEGORY_MAP.at("None").empty());

  const std::vector<EffectPreset> leaves = Leaves();
  ASSERT_EQ(leaves.size(), 42u);
  // Leaf index n is leaves[n - 1].
  const std::vector<std::pair<std::size_t, EffectPreset>> samples = {
      {1, {":/effects/Amphitheatre Reverb.velmor-effect", 2}},
      {9, {":/effects/Echo.velmor-effect", 2}},
      {10, {":/effects/Delay Double Up.velmor-effect", 0}},
      {27, {":/effects/Stereo Pan.velmor-effect", 1}},
      {33, {":/effects/Parallel Compressor.velmor-effect", 0}},
      {38, {":/effects/Parallel Compressor.velmor-effect", 0}},
      {42, {":/effects/Limiter.velmor-effect", 0}},
  };
  for (const auto& [index, preset] : samples) EXPECT_EQ(leaves[index - 1], preset) << index;
  std::size_t tailProcessed = 0;
  for (const auto& [path, mode] : leaves) {
    EXPECT_TRUE(path.starts_with(":/effects/") && path.ends_with(".velmor-effect")) << path;
    tailProcessed += mode == 2 ? 1 : 0;
  }
  EXPECT_EQ(tailProcessed, 9u) << "the reverbs and echoes";
}

TEST(ModelConstantsTest, TablesHoldTheirExactEntries) {
  EXPECT_EQ(DRUMS_DECK_GENRES, (std::vector<std::string>{"random_beat", "hip_hop_or_rap", "trap", "drill",
                                                         "house_or_techno", "dancehall_or_reggaeton", "edm", "dubstep",
                                                         "r_and_b", "drum_and_bass", "indie_or_rock", "user"}));

  using Points = std::vector<std::pair<double, double>>;
  EXPECT_EQ(GROOVE_TEMPLATES.size(), 2u);
  EXPECT_EQ(GROOVE_TEMPLATES.at("16"), (Points{{240, 420}, {480, 480}}));
  EXPECT_EQ(GROOVE_TEMPLATES.at("8"), (Points{{480, 840}, {960, 960}}));
}

}  // namespace
}  // namespace velmor::tidewheel::model

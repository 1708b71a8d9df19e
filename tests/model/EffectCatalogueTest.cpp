#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/EffectCatalogue.h"

namespace velmor::tidewheel::model {
namespace {

std::string Preset(const std::string& name) { return ":/effects/" + name + ".velmor-effect"; }

TEST(EffectCatalogue, NumbersRunThroughTheCategoriesAndAnswerTheFirstPlace) {
  const std::pair<std::string, std::int32_t> numbered[] = {
      {"None", 0},
      {Preset("Amphitheatre Reverb"), 1},
      {Preset("Echo"), 9},
      {Preset("HPF"), 23},
      {Preset("Parallel Compressor"), 33},  // listed again as 38
      {Preset("Limiter"), 35},              // listed again as 42
      {"none", -1},
      {"", -1},
      {Preset("Unknown"), -1},
  };
  for (const auto& [path, number] : numbered) EXPECT_EQ(EffectCatalogueIndexOf(path), number) << path;

  EXPECT_EQ(EffectCatalogueAt(0), "None");
  EXPECT_EQ(EffectCatalogueAt(38), Preset("Parallel Compressor"));
  EXPECT_EQ(EffectCatalogueAt(42), Preset("Limiter"));
  EXPECT_EQ(EffectCatalogueAt(43), "");
  EXPECT_EQ(EffectCatalogueAt(-1), "");

  std::set<std::string> distinct;
  for (std::int32_t number = 1; number <= 42; ++number) distinct.insert(EffectCatalogueAt(number));
  EXPECT_EQ(distinct.size(), 39u);
}

TEST(EffectCatalogue, ModesOfReverbsEchoesAndStereoPan) {
  EXPECT_EQ(EffectCatalogueModeOf(Preset("Drums Reverb")), 2);
  EXPECT_EQ(EffectCatalogueModeOf(Preset("Dub Echo")), 2);
  EXPECT_EQ(EffectCatalogueModeOf(Preset("Stereo Pan")), 1);
  EXPECT_EQ(EffectCatalogueModeOf(Preset("Delay")), 0);
  EXPECT_EQ(EffectCatalogueModeOf("/home/user/My Effect.velmor-effect"), 0);
}

}  // namespace
}  // namespace velmor::tidewheel::model

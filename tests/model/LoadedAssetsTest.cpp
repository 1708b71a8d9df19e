#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "SongViewTestSupport.h"
#include "model/LoadedAssets.h"
#include "velmor/URI.h"

namespace velmor::tidewheel::model {
namespace {

using testing::SetValue;
using testing::ValueOf;

std::string Uri(const std::string& path) { return URI::FromFilePath(path).ToString(); }

// One holder of every kind, each using its own file.
class LoadedAssetsFixture : public testing::SongFixture {
 protected:
  LoadedAssetsFixture() {
    channelDeck = AddDeck(std::make_unique<SourceDeck>());
    SetValue(*channelDeck, "SourceSongFilePath", std::string("/lib/song.wav"));
    drums = AddDeck(std::make_unique<DrumsDeck>());
    drumSample = AddSample(*AppendChild(*drums, std::make_unique<audio::model::SamplerNode>()), "/lib/kick.wav");
    instrument = AddDeck(std::make_unique<InstrumentDeck>());
    SetValue(*instrument, "PendingInstrumentFilePath", std::string("/lib/piano.velmor-instrument"));
    instrumentSample =
        AddSample(*AppendChild(*instrument, std::make_unique<audio::model::SamplerNode>()), "/lib/piano c4.wav");
    // Plug-in decks hold no files of the library: the walk passes them by.
    AddDeck(std::make_unique<PluginDeck>());
    SetValue(*deck, "SourceSongFilePath", std::string("/lib/track deck.wav"));
    clipSample = AddSample(*GetSampler(ChannelOf(*audioTracks[0])), "/lib/clip #1.wav");
  }

  template <typename Deck>
  Deck* AddDeck(std::unique_ptr<Deck> added) {
    auto* channel = AppendChild(*graph, std::make_unique<DeckChannel>());
    return AppendChild(*channel, std::move(added));
  }

  static audio::model::Sample* AddSample(audio::model::SamplerNode& sampler, const std::string& path) {
    auto* slot = AppendChild(sampler, std::make_unique<audio::model::SampleSlot>());
    auto* sample = AppendChild(*slot, std::make_unique<audio::model::Sample>());
    SetValue(*sample, "FilePath", path);
    SetValue(*sample, "Ready", true);
    return sample;
  }

  std::string ProjectText() const { return serialization.Serialize(*project); }

  SourceDeck* channelDeck = nullptr;
  DrumsDeck* drums = nullptr;
  InstrumentDeck* instrument = nullptr;
  audio::model::Sample* drumSample = nullptr;
  audio::model::Sample* instrumentSample = nullptr;
  audio::model::Sample* clipSample = nullptr;
};

TEST_F(LoadedAssetsFixture, FindsFilesOfEveryHolderButPluginDecks) {
  const struct {
    std::string asset;
    bool loaded;
  } cases[] = {
      {Uri("/lib/song.wav"), true},
      {Uri("/lib/kick.wav"), true},
      {Uri("/lib/piano.velmor-instrument"), true},
      {Uri("/lib/piano c4.wav"), true},
      {Uri("/lib/track deck.wav"), true},
      {Uri("/lib/clip #1.wav"), true},
      {"/lib/song.wav", false},  // a plain path is no URI text
      {Uri("/lib/Song.wav"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AreAssetsLoaded(project, {c.asset}), c.loaded) << c.asset;
  }
  EXPECT_FALSE(AreAssetsLoaded(nullptr, {Uri("/lib/song.wav")}));
}

TEST_F(LoadedAssetsFixture, WalksHoldersInOrderAndStopsAtTheFirstTrue) {
  std::vector<const data::DataGroup*> visited;
  const data::DataGroup* stopAt = nullptr;
  const auto test = [&](data::DataGroup& holder) {
    visited.push_back(&holder);
    return &holder == stopAt;
  };
  const auto walk = [&] {
    visited.clear();
    return project->VisitAssetHolders(test, test, test, test);
  };
  EXPECT_FALSE(walk());
  const std::vector<const data::DataGroup*> all{channelDeck, drums, instrument, deck, &ChannelOf(*audioTracks[0]),
                                                &ChannelOf(*audioTracks[1])};
  EXPECT_EQ(visited, all);
  stopAt = instrument;
  EXPECT_TRUE(walk());
  EXPECT_EQ(visited, (std::vector<const data::DataGroup*>{channelDeck, drums, instrument}));
}

TEST_F(LoadedAssetsFixture, EjectingMarksEveryHolderOfTheFiles) {
  const std::string before = ProjectText();
  EjectAssets(project, {Uri("/lib/none.wav")}, &caller);
  EXPECT_EQ(ProjectText(), before);

  EjectAssets(project,
              {Uri("/lib/song.wav"), Uri("/lib/kick.wav"), Uri("/lib/piano.velmor-instrument"),
               Uri("/lib/clip #1.wav"), Uri("/lib/track deck.wav")},
              &caller);
  for (const audio::model::Sample* sample : {drumSample, clipSample}) {
    EXPECT_TRUE(ValueOf<bool>(*sample, "FailedToLoad"));
    EXPECT_FALSE(ValueOf<bool>(*sample, "Ready"));
  }
  EXPECT_FALSE(ValueOf<bool>(*instrumentSample, "FailedToLoad"));
  EXPECT_TRUE(ValueOf<bool>(*instrumentSample, "Ready"));
  // Only the instrument file matched, yet the instrument deck misses content.
  EXPECT_TRUE(ValueOf<bool>(*instrument, "MissingContent"));
  EXPECT_TRUE(ValueOf<bool>(*channelDeck, "MissingContent"));
  EXPECT_TRUE(ValueOf<bool>(*deck, "MissingContent"));
}

}  // namespace
}  // namespace velmor::tidewheel::model

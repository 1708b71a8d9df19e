#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/Application.h"
#include "model/AudioGraph.h"
#include "model/Decks.h"
#include "model/GroupTypes.h"
#include "model/CurveSequence.h"
#include "model/KeyFrame.h"
#include "model/Navigation.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/SortedDataGroup.h"

namespace velmor::tidewheel::model {
namespace {

// A group of any children, standing in for containers the model does not build yet.
std::unique_ptr<data::DataGroup> OpenGroup(const char* key) {
  return std::make_unique<data::DataGroup>(key, "stand-in", data::ALLOW_ANY_CHILDREN);
}


// Kept in order of its "Time" value among its siblings.
class TimedItem : public data::DataGroup, public data::SortedDataGroup {
 public:
  explicit TimedItem(double time)
      : DataGroup("item", "timed", data::ALLOW_NO_CHILDREN), time_(AddValue("Time", time, "sort key", true, true)) {}
  data::DataValueBase* GetSortValue() override { return time_; }
  bool SortsBefore(const SortedDataGroup& other) const override {
    return time_->Get() < static_cast<const TimedItem&>(other).time_->Get();
  }

 private:
  data::DataValue<double>* time_;
};

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    project = static_cast<Project*>(application.AddChild(std::make_unique<Project>()));
    scene = AppendChild(*project, std::make_unique<Scene>());
    pattern = AppendChild(*scene, std::make_unique<Pattern>());
  }

  Application application;
  Project* project = nullptr;
  Scene* scene = nullptr;
  Pattern* pattern = nullptr;
};

TEST_F(NavigationTest, AccessorsGiveNullOutsideTheListAndNeverCreate) {
  EXPECT_EQ(application.GetProject(), project);
  EXPECT_EQ(application.GetSettings(), nullptr);
  EXPECT_EQ(GetScene(*project, 0), scene);
  for (const int index : {-1, 1}) EXPECT_EQ(GetScene(*project, index), nullptr) << index;
  EXPECT_EQ(GetScenePlayer(*project), nullptr);
  EXPECT_EQ(GetSequenceBinding(*pattern, 0), nullptr);
  EXPECT_TRUE(project->GetChildEntries("scenePlayer").empty()) << "a lookup creates no list";

  const ChildRange<SequenceBinding> none = SequenceBindingChildren(*pattern);
  EXPECT_TRUE(none.begin() == none.end());
  EXPECT_TRUE(GetSequenceBindings(*pattern).empty());

  auto* player = AppendChild(*project, std::make_unique<ScenePlayer>());
  EXPECT_EQ(GetScenePlayer(*project), player);
  EXPECT_EQ(project->GetAudioGraph(), nullptr);
  auto* graph = AppendChild(*project, std::make_unique<AudioGraph>());
  EXPECT_EQ(project->GetAudioGraph(), graph);
}

TEST_F(NavigationTest, ChildrenOfAnotherClassUnderTheKeyAreSkipped) {
  project->AddChild(std::make_unique<data::DataGroup>("scene", "plain", data::ALLOW_NO_CHILDREN));
  auto* second = AppendChild(*project, std::make_unique<Scene>());
  EXPECT_EQ(GetScene(*project, 1), nullptr);
  EXPECT_EQ(GetScene(*project, 2), second);
  EXPECT_EQ(project->GetScenes(), (std::vector<Scene*>{scene, second}));
  std::vector<Scene*> ranged;
  std::vector<std::uint32_t> orders;
  for (auto it = project->Scenes().begin(); it != project->Scenes().end(); ++it) {
    ranged.push_back(*it);
    orders.push_back(it.Order());
  }
  EXPECT_EQ(ranged, (std::vector<Scene*>{scene, second}));
  EXPECT_LT(orders[0], orders[1]);

  auto* first = AppendChild(*pattern, std::make_unique<SequenceBinding>());
  auto* last = AppendChild(*pattern, std::make_unique<SequenceBinding>());
  EXPECT_EQ(GetSequenceBindings(*pattern), (std::vector<SequenceBinding*>{first, last}));
  EXPECT_EQ(GetSequenceBinding(*pattern, 1), last);
  EXPECT_EQ(scene->GetPatterns(), std::vector<Pattern*>{pattern});
}

TEST_F(NavigationTest, SequencesAndKeyFramesOfTheProject) {
  project->AddChild(std::make_unique<data::DataGroup>("noteSequence", "plain", data::ALLOW_NO_CHILDREN));
  auto* notes = AppendChild(*project, std::make_unique<NoteSequence>());
  auto* curve = AppendChild(*project, std::make_unique<CurveSequence>());
  EXPECT_EQ(project->GetNoteSequences(), std::vector<NoteSequence*>{notes});
  EXPECT_EQ(GetCurveSequences(*project), std::vector<CurveSequence*>{curve});
  std::vector<CurveSequence*> ranged;
  for (CurveSequence* each : CurveSequenceChildren(*project)) ranged.push_back(each);
  EXPECT_EQ(ranged, std::vector<CurveSequence*>{curve});

  const ChildRange<KeyFrame> none = KeyFrameChildren(*curve);
  EXPECT_TRUE(none.begin() == none.end());
  auto* first = curve->AddKeyFrame(0.0, 0.25, std::nullopt, std::nullopt, std::nullopt, nullptr);
  auto* second = curve->AddKeyFrame(960.0, 0.5, std::nullopt, std::nullopt, std::nullopt, nullptr);
  std::vector<KeyFrame*> keyFrames;
  for (KeyFrame* keyFrame : KeyFrameChildren(*curve)) keyFrames.push_back(keyFrame);
  EXPECT_EQ(keyFrames, (std::vector<KeyFrame*>{first, second}));
}

TEST_F(NavigationTest, AncestorLookupsStartAtTheParent) {
  auto* binding = AppendChild(*pattern, std::make_unique<SequenceBinding>());
  EXPECT_EQ(FindSceneAncestor(*binding), scene);
  EXPECT_EQ(FindSceneAncestor(*scene), nullptr) << "never the node itself";
  EXPECT_EQ(FindProjectAncestor(binding->SequenceId()), project) << "a value finds its group's ancestors";
  EXPECT_EQ(FindProjectAncestor(*project), nullptr);
  EXPECT_EQ(FindProjectAncestor(application), nullptr);
}

TEST(NavigationCopies, SequencesAreCopiedDeepUnderFreshIdentifiersAndInsertedNowhere) {
  data::DataGroupFactory factory;
  RegisterGroupTypes(factory);
  Project project;
  auto* notes = AppendChild(project, std::make_unique<NoteSequence>());
  notes->Name().Set("Lead", nullptr);
  notes->AddNote(0, 60, 0.0, 240.0, 100, nullptr);
  notes->AddNote(1, 62, 480.0, 120.0, 90, nullptr);
  auto* curve = AppendChild(project, std::make_unique<CurveSequence>());
  curve->TargetParameterId().Set(data::Id(project.GetId()), nullptr);  // outside the copied tree
  curve->AddKeyFrame(0.0, 0.25, std::nullopt, std::nullopt, std::nullopt, nullptr);
  curve->AddKeyFrame(960.0, 0.75, std::nullopt, std::nullopt, std::nullopt, nullptr);

  const std::unique_ptr<NoteSequence> notesCopy = CopyNoteSequence(*notes, factory);
  ASSERT_NE(notesCopy, nullptr);
  EXPECT_EQ(notesCopy->GetParent(), nullptr);
  EXPECT_NE(notesCopy->GetId(), notes->GetId());
  EXPECT_EQ(notesCopy->Name().Get(), "Lead");
  const auto originals = notes->GetNotes();
  const auto copies = notesCopy->GetNotes();
  ASSERT_EQ(copies.size(), 2u);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    EXPECT_NE(copies[i]->GetId(), originals[i]->GetId());
    EXPECT_EQ(copies[i]->Number().Get(), originals[i]->Number().Get());
    EXPECT_EQ(copies[i]->Start().Get(), originals[i]->Start().Get());
  }

  const std::unique_ptr<CurveSequence> curveCopy = CopyCurveSequence(*curve, factory);
  ASSERT_NE(curveCopy, nullptr);
  EXPECT_EQ(curveCopy->TargetParameterId().Get(), data::Id(project.GetId()));
  EXPECT_EQ(curveCopy->GetValueAt(480.0, 1), curve->GetValueAt(480.0, 1));
  EXPECT_EQ(project.GetNoteSequences(), std::vector<NoteSequence*>{notes}) << "the copy is not inserted";

  data::DataGroupFactory bare;  // makes plain groups only
  EXPECT_EQ(CopyNoteSequence(*notes, bare), nullptr);
}

TEST(NavigationDecks, EachChannelGivesItsFirstDeckOfTheWantedClass) {
  const auto graph = OpenGroup("audioGraph");
  const auto addChannel = [&graph](std::vector<std::unique_ptr<data::DataGroup>> decks) {
    auto* channel = graph->AddChild(OpenGroup("deckChannel"));
    for (auto& deck : decks) channel->AddChild(std::move(deck));
  };
  std::vector<std::unique_ptr<data::DataGroup>> decks;
  decks.push_back(std::make_unique<SourceDeck>());
  decks.push_back(std::make_unique<DrumsDeck>());
  addChannel(std::move(decks));  // the drums deck comes first in the lookup order
  addChannel({});
  decks.clear();
  decks.push_back(std::make_unique<SourceDeck>());
  addChannel(std::move(decks));

  const auto drums = DeckChannelDecks<DrumsDeck>(*graph);
  const auto sources = DeckChannelDecks<SourceDeck>(*graph);
  ASSERT_EQ(drums.size(), 1u);
  EXPECT_EQ(drums[0]->GetParent(), graph->GetChild("deckChannel", 0));
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0]->GetParent(), graph->GetChild("deckChannel", 2));
  EXPECT_TRUE(DeckChannelDecks<DrumsDeck>(*OpenGroup("audioGraph")).empty());
}

TEST(NavigationAppend, SortedChildrenGoAfterTheirEqualSiblings) {
  const auto group = OpenGroup("list");
  std::vector<TimedItem*> items;
  for (const double time : {1.0, 3.0, 2.0, 2.0})
    items.push_back(AppendChild(*group, std::make_unique<TimedItem>(time)));
  EXPECT_EQ(group->GetChildren("item"), (std::vector<data::DataGroup*>{items[0], items[2], items[3], items[1]}));
}

}  // namespace
}  // namespace velmor::tidewheel::model

#include "model/ApplicationUsageEvents.h"

#include <set>
#include <string>
#include <vector>

#include "model/Application.h"
#include "model/AudioGraph.h"
#include "model/CurveSequence.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/UsageEvents.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::analytics {

namespace {

using velmor::analytics::kNoValue;
using velmor::analytics::SendEvent;
namespace category = velmor::analytics::category;

constexpr char kDeck[] = "Deck";

void ReportFailure(const char* action, const std::string& reason) {
  SendEvent(category::kProject, action, "Failure (" + reason + ")", kNoValue);
}

// The pads event of a sample or drums deck; other decks send none.
void ReportDeckPads(const model::Project& project, const model::DeckChannel& channel) {
  const auto* type = data::GetTypedValue<std::string>(channel, "Type");
  const auto* viewOrder = data::GetTypedValue<std::int32_t>(channel, "ViewOrder");
  if (type == nullptr || viewOrder == nullptr) return;
  const std::string order = std::to_string(viewOrder->Get());
  const std::int64_t pads =
      type->Get() == "Sample" || type->Get() == "Drums" ? CountDeckPadsInSequencer(project, channel.GetId()) : 0;
  if (type->Get() == "Sample") {
    SendEvent(kDeck, "Sample Deck Pads in Sequencer", "Sample Deck Number " + order, pads);
  } else if (type->Get() == "Drums") {
    SendEvent(kDeck, "Drum Deck Pads in Sequencer", "Drum Deck Number " + order, pads);
  }
}

std::int64_t CountTracksWithAutomation(const model::Project& project) {
  const data::DataGroup* arrangement = project.GetChild("arrangement", 0);
  if (arrangement == nullptr) return 0;
  std::int64_t tracks = 0;
  for (const data::DataGroup* track : arrangement->GetChildren("track")) {
    if (!model::CurveSequenceChildren(*track).empty()) ++tracks;
  }
  return tracks;
}

}  // namespace

void ReportProjectUsageOnExit(const model::Application& application) {
  const model::Project* project = application.GetProject();
  const model::AudioGraph* graph = project != nullptr ? project->GetAudioGraph() : nullptr;
  if (graph == nullptr) return;
  const std::vector<model::DeckChannel*> channels = graph->GetDeckChannels();
  std::int64_t automatedDecks = 0;
  for (const model::DeckChannel* channel : channels) {
    ReportDeckPads(*project, *channel);
    if (project->HasCurveSequenceForGroup(*channel)) ++automatedDecks;
  }
  const std::string label =
      application.HaveUnsavedProjectChanges().Get() ? "Unsaved Project on Exit" : "Saved Project on Exit";
  SendEvent(category::kProject, "Number of Scenes used in Project", label,
            static_cast<std::int64_t>(project->GetChildCount("scene")));
  SendEvent(category::kProject, "Number of Decks used in Project", label, static_cast<std::int64_t>(channels.size()));
  if (const auto audioTracks = static_cast<std::int64_t>(graph->GetChildCount("audioTrackChannel")); audioTracks > 0) {
    SendEvent(category::kProject, "Number of Audio Tracks used in Project", label, audioTracks);
  }
  if (automatedDecks > 0) SendEvent(category::kProject, "Deck Automation", "Used in Project", automatedDecks);
  if (const std::int64_t tracks = CountTracksWithAutomation(*project); tracks > 0) {
    SendEvent(category::kProject, "Song View Automation", "Used in Project", tracks);
  }
}

std::int64_t CountDeckPadsInSequencer(const model::Project& project, data::Id deckChannelId) {
  const data::DataRegistry* registry = project.GetRegistry();
  if (registry == nullptr) return 0;
  std::set<std::int32_t> numbers;
  for (const model::Scene* scene : project.Scenes()) {
    for (const model::Pattern* pattern : scene->GetPatterns()) {
      const data::Id primary = pattern->PrimaryNoteSequenceId().Get();
      if (pattern->DeckChannelId().Get() != deckChannelId || pattern->ActiveNoteSequenceId().Get() != primary) {
        continue;
      }
      const auto* sequence = dynamic_cast<const model::NoteSequence*>(registry->Find(primary));
      if (sequence == nullptr) continue;
      for (const model::Note* note : sequence->GetNotes()) numbers.insert(note->Number().Get());
    }
  }
  return static_cast<std::int64_t>(numbers.size());
}

void ReportSaveProjectFailure(const std::string& reason) { ReportFailure("Save Project", reason); }

void ReportSaveProjectWithSamplesFailure(const std::string& reason) {
  ReportFailure("Save Project With Samples", reason);
}

void ReportLoadProjectFailure(const std::string& reason) { ReportFailure("Load Project", reason); }

void ReportLoadAutorecoverProjectFailure(const std::string& reason) {
  ReportFailure("Load Project Autorecover", reason);
}

void ReportDeckAdded(const std::string& deckType) {
  SendEvent(kDeck, "Add " + deckType + " Deck", deckType + " deck added", kNoValue);
}

void ReportSceneAddedToSongView() {
  SendEvent(category::kSongView, "Add Scene To Song View", "Scene added to song view", kNoValue);
}

void ReportTourStarted(const std::string& tourName) {
  SendEvent(category::kFirstUseTour, tourName, tourName + " Started", kNoValue);
}

void ReportTourCompleted(const std::string& tourName) {
  SendEvent(category::kFirstUseTour, tourName, tourName + " Completed", kNoValue);
}

void ReportTourSkipped(const std::string& tourName) {
  SendEvent(category::kFirstUseTour, tourName, tourName + " Skipped", kNoValue);
}

}  // namespace velmor::tidewheel::analytics

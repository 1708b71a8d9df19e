#pragma once

#include <cstdint>
#include <string>

#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {
class Application;
class Project;
}  // namespace velmor::tidewheel::model

// The application's usage events that the model reads or that model code sends: the project
// usage reported at exit and the small events of the project controller, the decks, the song
// view and the onboarding tours. Each goes through velmor::analytics::SendEvent, so nothing
// happens while no analytics service is installed. Main thread.
namespace velmor::tidewheel::analytics {

// For each sample and drums deck its pads in the sequencer, then the numbers of scenes, decks
// and audio tracks and the automation in use. Nothing without a project or its audio graph.
void ReportProjectUsageOnExit(const model::Application& application);
// The number of different note numbers that the deck channel's patterns play from their
// primary note sequence, over every scene; patterns playing their secondary one do not count.
std::int64_t CountDeckPadsInSequencer(const model::Project& project, data::Id deckChannelId);

// `reason` is the project controller's short failure reason, such as "zip error".
void ReportSaveProjectFailure(const std::string& reason);
void ReportSaveProjectWithSamplesFailure(const std::string& reason);
void ReportLoadProjectFailure(const std::string& reason);
void ReportLoadAutorecoverProjectFailure(const std::string& reason);
// `deckType` is the new deck channel's "Type".
void ReportDeckAdded(const std::string& deckType);
void ReportSceneAddedToSongView();
void ReportTourStarted(const std::string& tourName);
void ReportTourCompleted(const std::string& tourName);
void ReportTourSkipped(const std::string& tourName);

}  // namespace velmor::tidewheel::analytics

#pragma once

#include <string>

#include "engine/SaveWithSamplesResult.h"

namespace velmor::data {
class DataRegistry;
}
namespace velmor::tidewheel::model {
class DeckChannel;
class Project;
}  // namespace velmor::tidewheel::model

namespace velmor::tidewheel {

class DocumentWriter;
class PluginStore;

// Saving a project or a deck preset into one zip archive with the sample and recording files
// it uses, which the document inside refers to by relative paths. The data tree is only read:
// the stored paths keep their values. Main thread; the archive is written before the call
// returns. The caller logs the request and captures the plug-in states first.

// The project's archive: a project folder "<name>/" (the archive's file name without
// extension) with the marker folder, "<name>.zod", and the files of "Samples" and
// "Recordings". Missing sample files are left out when allowed, else nothing is written.
SaveWithSamplesResult SaveProjectWithSamples(DocumentWriter& writer, const model::Project& project,
                                             const std::string& archivePath, const std::string& contentFolder,
                                             bool allowMissingSamples);

// A flat archive of "<name>.velmor-deck" beside the deck's samples; a missing sample writes
// nothing. A non-empty `deckName` replaces the deck's own name in the document.
SaveWithSamplesResult SaveDeckPresetWithSamples(DocumentWriter& writer, const model::Project& project,
                                                const model::DeckChannel& deckChannel, const std::string& archivePath,
                                                const std::string& contentFolder, const std::string& deckName);

// Copies each hosted plug-in's current state into the "State" of its plug-in node's instance,
// in ascending node order, so that the document writer stores it. Empty states and nodes that
// are not plug-in nodes are skipped.
void CapturePluginStates(const PluginStore& store, const data::DataRegistry& registry);

}  // namespace velmor::tidewheel

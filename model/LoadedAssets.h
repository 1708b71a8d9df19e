#pragma once

#include <string>
#include <unordered_set>

namespace velmor::data {
class CallerID;
}

namespace velmor::tidewheel::model {

class Project;

// What the library asks of the open project before it moves, relocates or deletes files. The
// assets are URI texts of files ("file" URIs of the paths), compared byte for byte. Main thread.

// Whether a deck or audio track of the project refers to one of the files; false without a
// project.
bool AreAssetsLoaded(const Project* project, const std::unordered_set<std::string>& assets);

// Lets go of the files: their samples fail to load and are no longer ready, decks whose song or
// instrument is among them miss content. The changes carry the caller. Nothing without a project.
void EjectAssets(Project* project, const std::unordered_set<std::string>& assets, const data::CallerID* caller);

}  // namespace velmor::tidewheel::model

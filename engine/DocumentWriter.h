#pragma once

#include <string>
#include <unordered_map>

#include "velmor/format/UserFileWriteResult.h"

namespace velmor::tidewheel::model {
class DeckChannel;
class Project;
}  // namespace velmor::tidewheel::model

namespace velmor::tidewheel {

// Sample file path as stored in the data tree -> the path the document stores in its place.
using SamplePaths = std::unordered_map<std::string, std::string>;

// The writers of the project and deck preset documents: the data tree to document text along
// the user-file formats, which the implementation holds. The text is not written on failure.
// Main thread.
class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  // `projectDirectory` is the folder relative sample locations are formed against; empty for
  // none.
  virtual format::UserFileWriteResult WriteProject(const model::Project& project, const SamplePaths& samplePaths,
                                                   const std::string& contentFolder,
                                                   const std::string& projectDirectory, std::string& text) = 0;
  // A non-empty `name` replaces the deck's own name.
  virtual format::UserFileWriteResult WriteDeck(const model::Project& project, const model::DeckChannel& deckChannel,
                                                const SamplePaths& samplePaths, const std::string& contentFolder,
                                                const std::string& name, std::string& text) = 0;
};

}  // namespace velmor::tidewheel

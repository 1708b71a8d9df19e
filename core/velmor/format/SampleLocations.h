#pragma once

#include <string>

namespace velmor::tidewheel {

// User files never store a sample's path as it is, so that a project and its samples can move
// together and installed content resolves wherever it is installed. A sample location is one of:
//   "./Samples/Kick%201.wav"           relative to the folder of the user file;
//   "content:///Packs/Drums/Kick.wav"  relative to the content folder ("ContentFolder" setting);
//   "file:///home/me/Kick%201.wav"     any other file, by its absolute path.
// Segments are percent-encoded as URI paths are; empty text means "no sample". Both functions
// are stateless and may run on any thread.

// The location to store for `path`. Content is tested before the project folder, each as whole
// components of the normalised paths (an empty folder matches nothing), and the relative path
// is computed lexically. A path beginning with "." is already relative and only encoded. Empty
// text for an empty path or one that is not valid UTF-8.
std::string SamplePathToUri(const std::string& path, const std::string& contentFolder,
                            const std::string& projectDirectory);

// The normalised file path, with "/" separators, of a stored location; empty text for an empty
// location, an unknown scheme (ERROR on the Engine channel), a "content" location that leaves
// the content folder or has none to resolve against (ERROR), or a result that is not valid UTF-8.
// A "file" location may name any file.
std::string SampleUriToPath(const std::string& location, const std::string& projectDirectory,
                            const std::string& contentFolder);

}  // namespace velmor::tidewheel

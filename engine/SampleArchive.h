#pragma once

#include <string>
#include <vector>

#include "engine/DocumentWriter.h"
#include "engine/SaveWithSamplesResult.h"

namespace velmor::tidewheel {

// Writes the zip archive of a document with its sample files: the document as "<stem><ext>"
// (the stem being the archive's file name without extension), an entry per folder name and
// a copy of each file under its entry name ('/'-separated, UTF-8). With `topFolder` every
// entry lies in the folder "<stem>/", beside the empty marker folder of a project folder.
// Sample files are streamed into the archive, never read whole. The file at the archive path
// is replaced only by a complete archive: on any failure it is left as it was. Saved,
// FilesystemError or ZipError; failures are ERROR lines on Engine. Main thread.
SaveWithSamplesResult WriteArchiveWithSamples(const std::string& document, const std::string& documentExtension,
                                              const std::string& archivePath, const SamplePaths& files,
                                              const std::vector<std::string>& folders, bool topFolder);

}  // namespace velmor::tidewheel

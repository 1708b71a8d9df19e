#include "engine/SampleArchive.h"

#include <zip.h>

#include <array>
#include <cctype>
#include <string_view>

#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel {
namespace {

constexpr char kProjectFolderMarker[] = "Rudeda Dozuvev Eruv";
constexpr zip_int64_t kToEndOfFile = -1;
constexpr zip_flags_t kUtf8 = ZIP_FL_ENC_UTF_8;

// Audio that is compressed already gains nothing from deflate: it is stored.
bool IsCompressedAudio(const std::string& entryName) {
  static constexpr std::array<std::string_view, 6> kExtensions = {".mp3", ".flac", ".ogg", ".m4a", ".aac", ".opus"};
  std::string extension = filesystem::GetExtension(entryName);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view known : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}

// Whether a new file can take the archive path: libzip writes a temporary file beside it and
// renames it over the path when the archive is complete.
bool CanTakeNewFile(const std::string& archivePath) {
  const std::string folder = filesystem::GetParentPath(archivePath);
  return !filesystem::IsDirectory(archivePath) && filesystem::IsDirectoryWritable(folder.empty() ? "." : folder);
}

// An archive being written: discarded, leaving the file at its path alone, unless closed.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(zip_t* archive) : archive_(archive) {}
  ~ArchiveWriter() {
    if (archive_ != nullptr) zip_discard(archive_);
  }
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  bool AddFolder(const std::string& name) { return zip_dir_add(archive_, name.c_str(), kUtf8) >= 0; }

  // Takes the source; it is freed here when the add fails. The entry's index, or -1.
  zip_int64_t AddFile(const std::string& name, zip_source_t* source) {
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, kUtf8);
    if (index < 0) zip_source_free(source);
    return index;
  }

  bool Store(zip_int64_t index) {
    return zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
  }

  bool Close() {
    if (zip_close(archive_) != 0) return false;
    archive_ = nullptr;
    return true;
  }

  zip_t* Get() const { return archive_; }

 private:
  zip_t* archive_;
};

// The failure's result after its ERROR line.
SaveWithSamplesResult Fail(SaveWithSamplesResult result, std::string_view message) {
  VELMOR_LOG_ERROR(Engine) << message;
  return result;
}

SaveWithSamplesResult AddSampleFiles(ArchiveWriter& archive, const SamplePaths& files, const std::string& prefix) {
  for (const auto& [source, entry] : files) {
    zip_source_t* file = zip_source_file(archive.Get(), source.c_str(), 0, kToEndOfFile);
    if (file == nullptr) {
      return Fail(SaveWithSamplesResult::FilesystemError, "Failed to create zip file source for sample");
    }
    const zip_int64_t index = archive.AddFile(prefix + entry, file);
    if (index < 0 || (IsCompressedAudio(entry) && !archive.Store(index))) {
      return Fail(SaveWithSamplesResult::ZipError, "Failed to add sample file to zip");
    }
  }
  return SaveWithSamplesResult::Saved;
}

}  // namespace

SaveWithSamplesResult WriteArchiveWithSamples(const std::string& document, const std::string& documentExtension,
                                              const std::string& archivePath, const SamplePaths& files,
                                              const std::vector<std::string>& folders, bool topFolder) {
  using Result = SaveWithSamplesResult;
  if (!CanTakeNewFile(archivePath)) return Fail(Result::FilesystemError, "Could not open file for writing");
  int error = 0;
  zip_t* opened = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (opened == nullptr) {
    VELMOR_LOG_ERROR(Engine) << "Failed to open zip file at: \"" << archivePath << "\"";
    return Result::ZipError;
  }
  ArchiveWriter archive(opened);
  const std::string top = filesystem::GetStem(archivePath);
  const std::string prefix = topFolder ? top + "/" : std::string();
  if (topFolder) {
    if (!archive.AddFolder(top)) return Fail(Result::ZipError, "Failed to add project folder to zip");
    if (!archive.AddFolder(prefix + kProjectFolderMarker)) {
      return Fail(Result::ZipError, "Failed to add project folder identifier to zip");
    }
  }
  // The document's buffer is not copied: it lives until the archive is closed or discarded.
  zip_source_t* documentSource = zip_source_buffer(archive.Get(), document.data(), document.size(), 0);
  if (documentSource == nullptr) return Fail(Result::ZipError, "Failed to create zip file source for project");
  if (archive.AddFile(prefix + top + documentExtension, documentSource) < 0) {
    return Fail(Result::ZipError, "Failed to add project file to zip");
  }
  for (const std::string& folder : folders) {
    if (!archive.AddFolder(prefix + folder)) return Fail(Result::ZipError, "Failed to add samples directory to zip");
  }
  if (const Result added = AddSampleFiles(archive, files, prefix); added != Result::Saved) return added;
  if (!archive.Close()) return Fail(Result::FilesystemError, "Failed to close zip file");
  return Result::Saved;
}

}  // namespace velmor::tidewheel

#include "velmor/filesystem/SidecarTransfer.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "velmor/filesystem/Paths.h"

namespace velmor::filesystem {
namespace {

// The sidecar file and its three companions in the sidecar's folder.
std::array<std::string, 4> SidecarFiles(const std::string& sidecar) {
  const std::filesystem::path path(sidecar);
  const std::filesystem::path stem = path.parent_path() / path.stem();
  return {sidecar, stem.string() + ".ovb", stem.string() + ".jpg", stem.string() + ".png"};
}

}  // namespace

DefaultSidecarTransfer::DefaultSidecarTransfer(SidecarPath sidecarPath) : sidecarPath_(std::move(sidecarPath)) {}

void DefaultSidecarTransfer::TransferSidecarFiles(const std::string& sourceMedia, const std::string& destinationMedia,
                                                  const Transfer& transfer, const CancelQuery& cancel) {
  const auto sources = SidecarFiles(sidecarPath_(sourceMedia));
  if (std::none_of(sources.begin(), sources.end(), [](const std::string& path) { return Exists(path); })) return;
  const std::string destinationSidecar = sidecarPath_(destinationMedia);
  const auto destinations = SidecarFiles(destinationSidecar);
  if (!CreateDirectories(GetParentPath(destinationSidecar))) return;
  // Leftovers at the destination belong to no file any more: the media file there is new.
  for (const std::string& destination : destinations) Remove(destination);
  for (std::size_t i = 0; i < sources.size(); ++i) transfer(sources[i], destinations[i], cancel);
}

}  // namespace velmor::filesystem

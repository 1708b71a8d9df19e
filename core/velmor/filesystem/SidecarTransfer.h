#pragma once

#include <functional>
#include <string>

#include "velmor/filesystem/Files.h"

namespace velmor::filesystem {

// What copies and moves need of the metadata store: a media file's sidecar metadata file and
// its companions (".ovb", ".jpg", ".png" of the same stem) follow the file.
class SidecarTransfer {
 public:
  using Transfer =
      std::function<void(const std::string& source, const std::string& destination, const CancelQuery& cancel)>;

  virtual ~SidecarTransfer() = default;
  // Hands each existing (source, destination) pair of sidecar files to `transfer`. Reports
  // nothing and throws nothing for file errors.
  virtual void TransferSidecarFiles(const std::string& sourceMedia, const std::string& destinationMedia,
                                    const Transfer& transfer, const CancelQuery& cancel) = 0;
};

// The transfer with a given rule for a media file's sidecar path.
class DefaultSidecarTransfer : public SidecarTransfer {
 public:
  using SidecarPath = std::function<std::string(const std::string& mediaPath)>;

  explicit DefaultSidecarTransfer(SidecarPath sidecarPath);

  void TransferSidecarFiles(const std::string& sourceMedia, const std::string& destinationMedia,
                            const Transfer& transfer, const CancelQuery& cancel) override;

 private:
  SidecarPath sidecarPath_;
};

}  // namespace velmor::filesystem

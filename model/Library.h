#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/AssetAttribute.h"
#include "model/LibraryEnums.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// The data-tree face of the music library: its shared view state and progress flags, and
// the library commands of the view and of automation clients. The group does no library work:
// each command checks its parameters and fires one of the lists below, on which the engine's
// library controller, the library views and the view-model dumps listen. Five lists are fired
// by other parts of the program rather than by commands. Every list reaches every listener,
// the command's sender included.
class Library : public data::DataGroup {
 public:
  using Texts = std::vector<std::string>;

  Library();
  ~Library() override;

  data::DataValue<bool>& DriveOperationInProgress() const { return *driveOperationInProgress_; }
  data::DataValue<std::string>& CurrentContainer() const { return *currentContainer_; }
  data::DataValue<std::string>& CurrentTab() const { return *currentTab_; }
  data::DataValue<std::string>& CrateTreeViewModelDump() const { return *crateTreeViewModelDump_; }
  data::DataValue<std::string>& AssetViewModelDump() const { return *assetViewModelDump_; }
  data::DataValue<Texts>& SupportedExtensions() const { return *supportedExtensions_; }
  data::DataValue<bool>& PluginScanInProgress() const { return *pluginScanInProgress_; }
  data::DataValue<bool>& DjProcessRunning() const { return *djProcessRunning_; }
  data::DataValue<bool>& DjLibraryImportInProgress() const { return *djLibraryImportInProgress_; }
  data::DataValue<library::DjLibraryExportType>& DjLibraryExportStatus() const { return *djLibraryExportStatus_; }
  data::DataValue<library::ItunesLibraryState>& ItunesLibraryIntegrationState() const {
    return *itunesLibraryIntegrationState_;
  }
  data::DataValue<bool>& DisplayLibraryAssetList() const { return *displayLibraryAssetList_; }
  data::DataValue<bool>& RelocateFilesInProgress() const { return *relocateFilesInProgress_; }
  data::DataValue<bool>& MetadataRescanInProgress() const { return *metadataRescanInProgress_; }
  data::DataValue<bool>& BackupInProgress() const { return *backupInProgress_; }
  data::DataValue<bool>& ItunesEnabled() const { return *itunesEnabled_; }
  data::DataValue<bool>& IncludeSubcrateTracks() const { return *includeSubcrateTracks_; }
  data::DataValue<bool>& AnalyzeKeyEnabled() const { return *analyzeKeyEnabled_; }
  data::DataValue<bool>& AnalyzeBpmEnabled() const { return *analyzeBpmEnabled_; }
  data::DataValue<analysis::BpmRange>& AnalysisBpmRange() const { return *analysisBpmRange_; }
  data::DataValue<bool>& AnalyzeOnImport() const { return *analyzeOnImport_; }
  data::DataValue<bool>& ShowAnalyzeOnImportModal() const { return *showAnalyzeOnImportModal_; }
  data::DataValue<double>& CrateTreePreferredWidth() const { return *crateTreePreferredWidth_; }
  data::DataValue<std::int32_t>& ZoomLevel() const { return *zoomLevel_; }
  data::DataValue<Texts>& RootDriveSearchBlacklist() const { return *rootDriveSearchBlacklist_; }

  // paths, container URI
  data::CallbackHandleList<Texts, std::string> OnImportItemsToExistingContainer;
  // tab name, URIs, always false, container name, allow duplicates, select container,
  // select first asset
  data::CallbackHandleList<std::string, Texts, bool, std::string, bool, bool, bool> OnImportAssetUrisToNewContainer;
  data::CallbackHandleList<Texts, std::string> OnImportFileSystemUrisToDefaultNamedContainers;  // URIs, tab name
  data::CallbackHandleList<Texts, std::string> OnImportItemsToTab;                              // paths, tab name
  data::CallbackHandleList<std::string> OnAddContainer;                                         // container name
  data::CallbackHandleList<std::string> OnRemoveContainer;                                      // container URI
  data::CallbackHandleList<std::string, std::string> OnRenameCrate;                             // crate URI, name
  // crate URI, new parent URI, position
  data::CallbackHandleList<std::string, std::string, std::int32_t> OnDropCrateOnCrateTree;
  data::CallbackHandleList<std::string, std::string> OnDropCrateOnTab;  // crate URI, tab name
  data::CallbackHandleList<std::string> OnRefreshSmartCrateContents;   // crate URI
  // source asset-list URI, container URI
  data::CallbackHandleList<std::string, std::string> OnAddSelectedAssetsToExistingContainer;
  data::CallbackHandleList<std::string, std::string> OnAddSelectedAssetsToTab;  // source URI, tab name
  data::CallbackHandleList<std::string> OnAddSelectedAssetsToNewContainer;     // source URI
  data::CallbackHandleList<> OnRemoveSelectedAssetsFromContainer;
  data::CallbackHandleList<> OnRemoveSelectedAssetsFromTab;
  data::CallbackHandleList<> OnRemoveSelectedAssetsFromLibrary;
  data::CallbackHandleList<std::string> OnSearch;  // query
  data::CallbackHandleList<> OnSelectAllAssets;
  data::CallbackHandleList<std::int32_t> OnSelectSingleAsset;        // index
  data::CallbackHandleList<std::int32_t> OnToggleSingleAssetSelect;  // index
  data::CallbackHandleList<std::map<library::AssetAttribute, std::string>> OnSetSelectedAssetAttribute;
  // Also fired by the asset-use observer, right before OnAssetUsed with the same asset.
  data::CallbackHandleList<std::string> OnRefreshAssetAttributes;
  data::CallbackHandleList<std::string> OnAssetUsed;  // by the asset-use observer
  data::CallbackHandleList<> OnScanPlugins;
  data::CallbackHandleList<> OnCancelPluginScan;
  data::CallbackHandleList<> OnDjLibraryModified;         // by the library operation checker
  data::CallbackHandleList<> OnDjLibraryExportRequested;  // by the library view controller's timer
  data::CallbackHandleList<> OnDumpCrateTreeViewModel;
  data::CallbackHandleList<> OnDumpAssetViewModel;
  // search-folder URIs, asset-list URI, only selected
  data::CallbackHandleList<Texts, std::string, bool> OnRelocateFiles;
  data::CallbackHandleList<> OnCancelRelocateFiles;
  data::CallbackHandleList<> OnRescanAllAssetMetadata;
  data::CallbackHandleList<> OnCancelRescanAllAssetMetadata;
  data::CallbackHandleList<std::string, bool> OnRescanSelectedAssetMetadata;  // asset-list URI, crate selected
  data::CallbackHandleList<> OnDjLibraryLocked;       // by the library operation checker
  data::CallbackHandleList<> OnDailyBackupRequested;  // by the library view controller's timer
  data::CallbackHandleList<> OnCloseLibrary;

 private:
  void AddValues();
  void AddCommands();
  // A command without parameters that only fires the list.
  void AddFiring(const char* name, const char* description, data::CallbackHandleList<>& list);

  data::CommandResponse ImportItemsToExistingContainer(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse ImportAssetUrisToNewContainer(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse ImportFileSystemUrisToDefaultNamedContainers(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse ImportItemsToTab(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse AddContainer(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse RenameCrate(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse DropCrateOnCrateTree(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse DropCrateOnTab(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse RemoveContainer(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse RefreshSmartCrateContents(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse AddSelectedAssetsToExistingContainer(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse AddSelectedAssetsToTab(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse AddSelectedAssetsToNewContainer(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse Search(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse SelectSingleAsset(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse ToggleSingleAssetSelect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse SetSelectedAssetAttribute(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse RefreshAssetAttributes(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse DumpViewModel(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse RelocateFiles(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse RescanSelectedAssetMetadata(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<bool>* driveOperationInProgress_;
  data::DataValue<std::string>* currentContainer_;
  data::DataValue<std::string>* currentTab_;
  data::DataValue<std::string>* crateTreeViewModelDump_;
  data::DataValue<std::string>* assetViewModelDump_;
  data::DataValue<Texts>* supportedExtensions_;
  data::DataValue<bool>* pluginScanInProgress_;
  data::DataValue<bool>* djProcessRunning_;
  data::DataValue<bool>* djLibraryImportInProgress_;
  data::DataValue<library::DjLibraryExportType>* djLibraryExportStatus_;
  data::DataValue<library::ItunesLibraryState>* itunesLibraryIntegrationState_;
  data::DataValue<bool>* displayLibraryAssetList_;
  data::DataValue<bool>* relocateFilesInProgress_;
  data::DataValue<bool>* metadataRescanInProgress_;
  data::DataValue<bool>* backupInProgress_;
  data::DataValue<bool>* itunesEnabled_;
  data::DataValue<bool>* includeSubcrateTracks_;
  data::DataValue<bool>* analyzeKeyEnabled_;
  data::DataValue<bool>* analyzeBpmEnabled_;
  data::DataValue<analysis::BpmRange>* analysisBpmRange_;
  data::DataValue<bool>* analyzeOnImport_;
  data::DataValue<bool>* showAnalyzeOnImportModal_;
  data::DataValue<double>* crateTreePreferredWidth_;
  data::DataValue<std::int32_t>* zoomLevel_;
  data::DataValue<Texts>* rootDriveSearchBlacklist_;
};

// Whether the text is an asset-list URI of a container with a valid identifier (not -1).
bool IsValidContainerUri(std::string_view uri);

}  // namespace velmor::tidewheel::model

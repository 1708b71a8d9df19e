#include "model/Library.h"

#include <charconv>
#include <memory>

#include "model/CommandParameters.h"
#include "model/ModelConstants.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using data::CommandResponse;
using data::DataCommand;

constexpr std::int32_t kInvalidContainerId = -1;

}  // namespace

bool IsValidContainerUri(std::string_view uri) {
  if (!uri.starts_with(ASSET_LIST_CONTAINER_URI_PREFIX)) return false;
  const std::string_view rest = uri.substr(ASSET_LIST_CONTAINER_URI_PREFIX.size());
  std::int32_t id = kInvalidContainerId;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  return error == std::errc() && id != kInvalidContainerId;
}

Library::Library()
    : DataGroup("library", "The Library Model is an interface between the different UI components",
                data::ALLOW_NO_CHILDREN) {
  AddValues();
  AddCommands();
}

Library::~Library() = default;

void Library::AddValues() {
  driveOperationInProgress_ = DeclareTransientValue(*this, "DriveOperationInProgress", true,
      "True if a drive connect, disconnect, DJ import, or DJ export operation is currently inprogress. This "
      "remains true until all initialization tasks for connecting drives have completed.");
  currentContainer_ = DeclareTransientValue(*this, "CurrentContainer", std::string(ASSET_LIST_CONTAINER_URI_PREFIX) + "-1",
      "The current container shown in the asset list and selected in the container view");
  currentTab_ = DeclareTransientValue<std::string>(*this, "CurrentTab", "", "The current tab selected in the list");
  crateTreeViewModelDump_ =
      DeclareTransientValue<std::string>(*this, "CrateTreeViewModelDump", "", "dump of the container trees view model");
  assetViewModelDump_ =
      DeclareTransientValue<std::string>(*this, "AssetViewModelDump", "", "Dump of the currently loaded asset list view");
  supportedExtensions_ = DeclareTransientValue<Texts>(*this, "SupportedExtensions",
      {"aac", "aif", "aifc", "aiff", "alac", "avi", "dv", "flac", "m4a", "m4v", "mid", "midi", "mov", "mp3", "mp4",
       "mpeg", "mpg", "ogg", "qtz", "velmor-deck", "velmor-instrument", "zod", "wav", "wl.mp3", "3gp"},
      "The current supported file formats in the library. (.wav / .mp3 / .flac / .aiff ... etc.) To accept "
      "Directories add '/' as extension. This will change based on context");
  pluginScanInProgress_ =
      DeclareTransientValue(*this, "PluginScanInProgress", false, "The current plugin scan state - true if scanning");
  djProcessRunning_ =
      DeclareTransientValue(*this, "DjProcessRunning", false, "The current state of the VMDJ/VMBL process - true if running");
  djLibraryImportInProgress_ =
      DeclareTransientValue(*this, "DjLibraryImportInProgress", false, "The current DJ import state - true if running");
  djLibraryExportStatus_ = DeclareTransientValue(*this, "DjLibraryExportStatus", library::DjLibraryExportType{},
                                 "The current DJ export state (0 = not running)");
  itunesLibraryIntegrationState_ = DeclareTransientValue(*this, "ItunesLibraryIntegrationState", library::ItunesLibraryState{},
                                         "The current iTunes import state");
  displayLibraryAssetList_ = DeclareTransientValue(*this, "DisplayLibraryAssetList", false,
      "Whether or not the Library AssetList is used as the source for the AssetListViewModel");
  relocateFilesInProgress_ = DeclareTransientValue(*this, "RelocateFilesInProgress", false,
      "The current state of the relocate lost files process - true if in progress");
  metadataRescanInProgress_ = DeclareTransientValue(*this, "MetadataRescanInProgress", false,
      "The current state of the metadata rescan process - true if in progress");
  backupInProgress_ =
      DeclareTransientValue(*this, "BackupInProgress", false, "The current state of the library backup - true if running");
  itunesEnabled_ = DeclareTransientValue(*this, "ItunesEnabled", true, "Whether iTunes is enabled or not");
  includeSubcrateTracks_ =
      DeclareTransientValue(*this, "IncludeSubcrateTracks", true, "Whether library asset list includes assets from subcrates");
  analyzeKeyEnabled_ =
      DeclareTransientValue(*this, "AnalyzeKeyEnabled", true, "Whether key is analyzed during load or bulk analysis");
  analyzeBpmEnabled_ =
      DeclareTransientValue(*this, "AnalyzeBpmEnabled", true, "Whether BPM/beatgrids are analyzed during load or bulk analysis");
  analysisBpmRange_ =
      DeclareTransientValue(*this, "AnalysisBpmRange", analysis::BpmRange{}, "BPM range constraint for analysis");
  analyzeOnImport_ = DeclareTransientValue(*this, "AnalyzeOnImport", true, "Whether assets should be analyzed after import");
  showAnalyzeOnImportModal_ = DeclareTransientValue(*this, "ShowAnalyzeOnImportModal", true,
                                    "Whether we should show the analyze on import modal after an import");
  crateTreePreferredWidth_ = DeclareTransientValue(*this, "CrateTreePreferredWidth", -1.0,
                                   "The preferred width of the crate tree view in the library UI");
  zoomLevel_ = DeclareTransientValue<std::int32_t>(*this, "ZoomLevel", 2, "The view display size");
  zoomLevel_->SetRange(std::make_unique<data::ControlRange<std::int32_t>>(1, 9, 2));
  rootDriveSearchBlacklist_ = DeclareTransientValue<Texts>(*this, "RootDriveSearchBlacklist",
      {"Program Files", "Program Files (x86)", "Windows"},
      "The top level directories which will not be included in a search of the filesystem.  Only applies to the "
      "top level of the root drive.");
}

void Library::AddFiring(const char* name, const char* description, data::CallbackHandleList<>& list) {
  AddCommand(name, CommandProcessor(description, [&list](const DataCommand&, const data::CallerID&) {
               list.Invoke();
               return CommandResponse{};
             }));
}

void Library::AddCommands() {
  AddCommand("ImportItemsToExistingContainer", "Add all items in the list of uris to an existing container",
             &Library::ImportItemsToExistingContainer);
  AddCommand("ImportAssetUrisToNewContainer", "Add all items in the list of uris to a new container",
             &Library::ImportAssetUrisToNewContainer);
  AddCommand("ImportFileSystemUrisToDefaultNamedContainers", "Add all items in the list of uris to new containers",
             &Library::ImportFileSystemUrisToDefaultNamedContainers);
  AddCommand("ImportItemsToTab", "Add all items in the list of uris to the specified tab", &Library::ImportItemsToTab);
  AddCommand("AddContainer", "Add a new container", &Library::AddContainer);
  AddCommand("RenameCrate", "Renames a given crate", &Library::RenameCrate);
  AddCommand("DropCrateOnCrateTree", "Drops a crate at a given position under a parent in the crate tree",
             &Library::DropCrateOnCrateTree);
  AddCommand("DropCrateOnTab", "Drops a crate onto a tab", &Library::DropCrateOnTab);
  AddCommand("RemoveContainer", "Removes a container", &Library::RemoveContainer);
  AddCommand("RefreshSmartCrateContents", "Refreshes the contents of a Smart Crate",
             &Library::RefreshSmartCrateContents);
  AddCommand("AddSelectedAssetsToExistingContainer",
             "Adds selected assets in the current asset list to requested container",
             &Library::AddSelectedAssetsToExistingContainer);
  AddCommand("AddSelectedAssetsToTab",
             "Adds selected assets in the current asset list to the all container of the current tab",
             &Library::AddSelectedAssetsToTab);
  AddCommand("AddSelectedAssetsToNewContainer",
             "Creates a new container and adds the selected assets in the current asset list to this",
             &Library::AddSelectedAssetsToNewContainer);
  AddFiring("RemoveSelectedAssetsFromLibrary", "Removes selected assets in the current asset list from the library",
            OnRemoveSelectedAssetsFromLibrary);
  AddFiring("RemoveSelectedAssetsFromTab", "Removes selected assets in the current asset list from the current tab",
            OnRemoveSelectedAssetsFromTab);
  AddFiring("RemoveSelectedAssetsFromContainer", "Removes selected assets from a container",
            OnRemoveSelectedAssetsFromContainer);
  AddCommand("Search", "Searches the library and refreshes the current asset list", &Library::Search);
  AddFiring("SelectAllAssets", "Selects all of the assets in the current container", OnSelectAllAssets);
  AddCommand("SelectSingleAsset", "Selects a single asset in the current container", &Library::SelectSingleAsset);
  AddCommand("ToggleSingleAssetSelect", "Toggles selection for a single asset in the current container",
             &Library::ToggleSingleAssetSelect);
  AddCommand("SetSelectedAssetAttribute", "Sets the attributes of the selected assets in the current container",
             &Library::SetSelectedAssetAttribute);
  AddCommand("RefreshAssetAttributes", "Refreshes attributes for an asset.", &Library::RefreshAssetAttributes);
  AddFiring("ScanPlugins", "Find and scan all plugins", OnScanPlugins);
  AddFiring("CancelPluginScan", "Cancels the currently running plugin scan", OnCancelPluginScan);
  AddCommand("DumpViewModel", "Dumps the asset or crate tree view model into the data model",
             &Library::DumpViewModel);
  AddCommand("RelocateFiles", "Discovers and attempts to relocate missing files", &Library::RelocateFiles);
  AddFiring("CancelRelocateFiles", "Cancels the relocate files process if currently in progress",
            OnCancelRelocateFiles);
  AddFiring("RescanAllAssetMetadata",
            "Retrieve metadata from files and update stored attributes in library for all assets",
            OnRescanAllAssetMetadata);
  AddFiring("CancelRescanAllAssetMetadata", "Cancels a currently running metadata rescan",
            OnCancelRescanAllAssetMetadata);
  AddCommand("RescanSelectedAssetMetadata",
             "Retrieve metadata from files and update stored attributes in library for selected assets",
             &Library::RescanSelectedAssetMetadata);
  AddFiring("CloseLibrary", "Closes the library.", OnCloseLibrary);
}

CommandResponse Library::ImportItemsToExistingContainer(const DataCommand& command, const data::CallerID&) {
  const auto paths = TextListParameter(command, "paths");
  if (!paths) return Refuse("Invalid file path");
  OnImportItemsToExistingContainer.Invoke(*paths, TextParameter(command, "container_uri").value_or(""));
  return CommandResponse{};
}

CommandResponse Library::ImportAssetUrisToNewContainer(const DataCommand& command, const data::CallerID&) {
  const std::string tabName = TextParameter(command, "tab_name").value_or("");
  const auto uris = TextListParameter(command, "uris");
  if (!uris) return CommandResponse::InvalidCommand("Invalid file path");
  const std::string containerName = TextParameter(command, "container_name").value_or("");
  OnImportAssetUrisToNewContainer.Invoke(tabName, *uris, false, containerName,
                                         FlagParameter(command, "allow_duplicates"),
                                         FlagParameter(command, "select_container"),
                                         FlagParameter(command, "select_first_asset"));
  return CommandResponse{};
}

CommandResponse Library::ImportFileSystemUrisToDefaultNamedContainers(const DataCommand& command, const data::CallerID&) {
  const auto uris = TextListParameter(command, "uris");
  const auto tabName = uris ? TextParameter(command, "tab_name") : std::nullopt;
  if (!tabName) return Refuse("Invalid uris or tab_name");
  OnImportFileSystemUrisToDefaultNamedContainers.Invoke(*uris, *tabName);
  return CommandResponse{};
}

CommandResponse Library::ImportItemsToTab(const DataCommand& command, const data::CallerID&) {
  const auto paths = TextListParameter(command, "paths");
  if (!paths) return Refuse("Invalid file path");
  OnImportItemsToTab.Invoke(*paths, TextParameter(command, "tab_name").value_or(""));
  return CommandResponse{};
}

CommandResponse Library::AddContainer(const DataCommand& command, const data::CallerID&) {
  OnAddContainer.Invoke(TextParameter(command, "container_name").value_or(""));
  return CommandResponse{};
}

CommandResponse Library::RenameCrate(const DataCommand& command, const data::CallerID&) {
  const auto crateUri = TextParameter(command, "crate_uri");
  const auto newName = crateUri ? TextParameter(command, "new_name") : std::nullopt;
  if (!newName) return Refuse("Invalid crate_uri and/or new_name parameter");
  if (!IsValidContainerUri(*crateUri)) return Refuse("Invalid container uri");
  OnRenameCrate.Invoke(*crateUri, *newName);
  return CommandResponse{};
}

CommandResponse Library::DropCrateOnCrateTree(const DataCommand& command, const data::CallerID&) {
  const auto crateUri = TextParameter(command, "crate_uri");
  const auto parentUri = crateUri ? TextParameter(command, "new_parent_crate_uri") : std::nullopt;
  if (!parentUri) return Refuse("Invalid crate_uri and/or new_parent_crate_uri parameter");
  if (!IsValidContainerUri(*crateUri) || !IsValidContainerUri(*parentUri)) return Refuse("Invalid crate uri");
  OnDropCrateOnCrateTree.Invoke(*crateUri, *parentUri, IntParameter(command, "position").value_or(0));
  return CommandResponse{};
}

CommandResponse Library::DropCrateOnTab(const DataCommand& command, const data::CallerID&) {
  const auto crateUri = TextParameter(command, "crate_uri");
  const auto tabName = crateUri ? TextParameter(command, "tab_name") : std::nullopt;
  if (!tabName) return Refuse("Invalid crate_uri and/or tab_name parameter");
  if (!IsValidContainerUri(*crateUri)) return Refuse("Invalid crate uri");
  OnDropCrateOnTab.Invoke(*crateUri, *tabName);
  return CommandResponse{};
}

CommandResponse Library::RemoveContainer(const DataCommand& command, const data::CallerID&) {
  const auto containerUri = TextParameter(command, "container_uri");
  if (!containerUri || !IsValidContainerUri(*containerUri)) return Refuse("Invalid container uri");
  OnRemoveContainer.Invoke(*containerUri);
  return CommandResponse{};
}

CommandResponse Library::RefreshSmartCrateContents(const DataCommand& command, const data::CallerID&) {
  const auto crateUri = TextParameter(command, "crate_uri");
  if (!crateUri || !IsValidContainerUri(*crateUri)) return Refuse("Invalid container uri");
  OnRefreshSmartCrateContents.Invoke(*crateUri);
  return CommandResponse{};
}

CommandResponse Library::AddSelectedAssetsToExistingContainer(const DataCommand& command, const data::CallerID&) {
  const auto sourceUri = TextParameter(command, "source_asset_list_uri");
  const auto containerUri = sourceUri ? TextParameter(command, "container_uri") : std::nullopt;
  if (!containerUri || !IsValidContainerUri(*containerUri)) {
    return Refuse(
        "Invalid source_asset_list_uri and/or container_uri in command 'AddSelectedAssetsToExistingContainer'");
  }
  OnAddSelectedAssetsToExistingContainer.Invoke(*sourceUri, *containerUri);
  return CommandResponse{};
}

CommandResponse Library::AddSelectedAssetsToTab(const DataCommand& command, const data::CallerID&) {
  const auto sourceUri = TextParameter(command, "source_asset_list_uri");
  const auto tabName = sourceUri ? TextParameter(command, "tab_name") : std::nullopt;
  if (!tabName) return Refuse("Invalid source_asset_list_uri and/or tab_name in command 'AddSelectedAssetsToTab'");
  OnAddSelectedAssetsToTab.Invoke(*sourceUri, *tabName);
  return CommandResponse{};
}

CommandResponse Library::AddSelectedAssetsToNewContainer(const DataCommand& command, const data::CallerID&) {
  const auto sourceUri = TextParameter(command, "source_asset_list_uri");
  if (!sourceUri) return Refuse("Invalid source_asset_list_uri in command 'AddSelectedAssetsToNewContainer'");
  OnAddSelectedAssetsToNewContainer.Invoke(*sourceUri);
  return CommandResponse{};
}

// The only command that fires its list even when refused: the view clears its search with it.
CommandResponse Library::Search(const DataCommand& command, const data::CallerID&) {
  const auto query = TextParameter(command, "query");
  OnSearch.Invoke(query.value_or(""));
  return query ? CommandResponse{} : Refuse("Missing 'query' parameter for searching the library");
}

CommandResponse Library::SelectSingleAsset(const DataCommand& command, const data::CallerID&) {
  const auto index = IntParameter(command, "index");
  if (!index) return Refuse("'index' parameter not supplied");
  OnSelectSingleAsset.Invoke(*index);
  return CommandResponse{};
}

CommandResponse Library::ToggleSingleAssetSelect(const DataCommand& command, const data::CallerID&) {
  const auto index = IntParameter(command, "index");
  if (!index) return Refuse("'index' parameter not supplied");
  OnToggleSingleAssetSelect.Invoke(*index);
  return CommandResponse{};
}

CommandResponse Library::SetSelectedAssetAttribute(const DataCommand& command, const data::CallerID&) {
  const auto attribute = IntParameter(command, "attribute");
  if (!attribute) return Refuse("Missing 'attribute' argument");
  const auto value = TextParameter(command, "attribute_value");
  if (!value) return Refuse("Missing 'attribute_value' argument");
  OnSetSelectedAssetAttribute.Invoke({{static_cast<library::AssetAttribute>(*attribute), *value}});
  return CommandResponse{};
}

CommandResponse Library::RefreshAssetAttributes(const DataCommand& command, const data::CallerID&) {
  const auto assetId = TextParameter(command, "asset_id");
  if (!assetId) return Refuse("Missing 'asset_id' argument");
  OnRefreshAssetAttributes.Invoke(*assetId);
  return CommandResponse{};
}

CommandResponse Library::DumpViewModel(const DataCommand& command, const data::CallerID&) {
  const auto view = TextParameter(command, "view");
  if (!view) return Refuse("Missing 'view' argument");
  if (*view == "crate") {
    OnDumpCrateTreeViewModel.Invoke();
  } else if (*view == "asset") {
    OnDumpAssetViewModel.Invoke();
  } else {
    return Refuse("Invalid 'view' parameter of '" + *view +
                  "'. DumpViewModel command expects a 'view' attribute of either 'crate' or 'asset'.");
  }
  return CommandResponse{};
}

CommandResponse Library::RelocateFiles(const DataCommand& command, const data::CallerID&) {
  OnRelocateFiles.Invoke(TextListParameter(command, "search_directory_uri_list").value_or(Texts{}),
                         TextParameter(command, "asset_list_uri").value_or(""),
                         FlagParameter(command, "only_selected"));
  return CommandResponse{};
}

CommandResponse Library::RescanSelectedAssetMetadata(const DataCommand& command, const data::CallerID&) {
  const auto assetListUri = TextParameter(command, "asset_list_uri");
  if (!assetListUri) return CommandResponse::InvalidCommand("Asset list not provided");
  OnRescanSelectedAssetMetadata.Invoke(*assetListUri, FlagParameter(command, "crate_selected"));
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model

#include "model/Library.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GroupCommand.h"
#include "support/LogCapture.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {
namespace {

using data::CommandResponse;
using logging::Severity;
namespace channel = logging::channel;

std::string Format(const std::string& text) { return text; }
std::string Format(bool flag) { return flag ? "true" : "false"; }
std::string Format(std::int32_t number) { return std::to_string(number); }
std::string Format(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
  return "[" + joined + "]";
}
std::string Format(const std::map<library::AssetAttribute, std::string>& attributes) {
  std::string joined;
  for (const auto& [attribute, text] : attributes) joined += std::to_string(static_cast<int>(attribute)) + ":" + text;
  return "{" + joined + "}";
}

// Records every firing of the command lists as "List(arg|arg...)". It subscribes with the
// caller that sends the commands: the group's lists reach the sender too.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Watch(library_.OnImportItemsToExistingContainer, "ImportItemsToExistingContainer");
    Watch(library_.OnImportAssetUrisToNewContainer, "ImportAssetUrisToNewContainer");
    Watch(library_.OnImportFileSystemUrisToDefaultNamedContainers, "ImportFileSystemUrisToDefaultNamedContainers");
    Watch(library_.OnImportItemsToTab, "ImportItemsToTab");
    Watch(library_.OnAddContainer, "AddContainer");
    Watch(library_.OnRemoveContainer, "RemoveContainer");
    Watch(library_.OnRenameCrate, "RenameCrate");
    Watch(library_.OnDropCrateOnCrateTree, "DropCrateOnCrateTree");
    Watch(library_.OnDropCrateOnTab, "DropCrateOnTab");
    Watch(library_.OnRefreshSmartCrateContents, "RefreshSmartCrateContents");
    Watch(library_.OnAddSelectedAssetsToExistingContainer, "AddSelectedAssetsToExistingContainer");
    Watch(library_.OnAddSelectedAssetsToTab, "AddSelectedAssetsToTab");
    Watch(library_.OnAddSelectedAssetsToNewContainer, "AddSelectedAssetsToNewContainer");
    Watch(library_.OnRemoveSelectedAssetsFromContainer, "RemoveSelectedAssetsFromContainer");
    Watch(library_.OnRemoveSelectedAssetsFromTab, "RemoveSelectedAssetsFromTab");
    Watch(library_.OnRemoveSelectedAssetsFromLibrary, "RemoveSelectedAssetsFromLibrary");
    Watch(library_.OnSearch, "Search");
    Watch(library_.OnSelectAllAssets, "SelectAllAssets");
    Watch(library_.OnSelectSingleAsset, "SelectSingleAsset");
    Watch(library_.OnToggleSingleAssetSelect, "ToggleSingleAssetSelect");
    Watch(library_.OnSetSelectedAssetAttribute, "SetSelectedAssetAttribute");
    Watch(library_.OnRefreshAssetAttributes, "RefreshAssetAttributes");
    Watch(library_.OnScanPlugins, "ScanPlugins");
    Watch(library_.OnCancelPluginScan, "CancelPluginScan");
    Watch(library_.OnDumpCrateTreeViewModel, "DumpCrateTreeViewModel");
    Watch(library_.OnDumpAssetViewModel, "DumpAssetViewModel");
    Watch(library_.OnRelocateFiles, "RelocateFiles");
    Watch(library_.OnCancelRelocateFiles, "CancelRelocateFiles");
    Watch(library_.OnRescanAllAssetMetadata, "RescanAllAssetMetadata");
    Watch(library_.OnCancelRescanAllAssetMetadata, "CancelRescanAllAssetMetadata");
    Watch(library_.OnRescanSelectedAssetMetadata, "RescanSelectedAssetMetadata");
    Watch(library_.OnCloseLibrary, "CloseLibrary");
  }

  template <typename... Args>
  void Watch(data::CallbackHandleList<Args...>& list, std::string name) {
    handles_.push_back(list.Add(
        [this, name](Args... args) {
          std::string text;
          std::size_t count = 0;
          ((text += (count++ == 0 ? "" : "|") + Format(args)), ...);
          events_.push_back(name + "(" + text + ")");
        },
        &caller_));
  }

  CommandResponse Send(const std::string& name, const std::string& parameters) {
    return testing::SendToGroup(library_, name, parameters, caller_);
  }

  Library library_;
  data::CallerID caller_;
  std::vector<std::unique_ptr<data::CallbackHandleBase>> handles_;
  std::vector<std::string> events_;
};

TEST_F(LibraryTest, ValuesAreSharedStateWithTheirDefaults) {
  ASSERT_EQ(library_.GetValues().size(), 25u);
  for (const auto& value : library_.GetValues()) {
    EXPECT_TRUE(value->IsExcludedFromUndo()) << value->GetName();
    EXPECT_TRUE(value->IsFullSerialisationOnly()) << value->GetName();
  }
  EXPECT_EQ(library_.GetValues().front()->GetName(), "DriveOperationInProgress");
  EXPECT_EQ(library_.GetValues().back()->GetName(), "RootDriveSearchBlacklist");
  EXPECT_EQ(library_.CurrentContainer().Get(), "assetlist://container/-1");
  EXPECT_TRUE(library_.DriveOperationInProgress().Get());
  EXPECT_EQ(library_.CrateTreePreferredWidth().Get(), -1.0);
  const auto& extensions = library_.SupportedExtensions().Get();
  ASSERT_EQ(extensions.size(), 25u);
  EXPECT_EQ(extensions.front(), "aac");
  EXPECT_EQ(extensions[19], "velmor-deck");
  EXPECT_EQ(extensions.back(), "3gp");
  EXPECT_EQ(library_.RootDriveSearchBlacklist().Get(),
            (std::vector<std::string>{"Program Files", "Program Files (x86)", "Windows"}));
  EXPECT_EQ(static_cast<int>(library_.DjLibraryExportStatus().Get()), 0);

  // The zoom level is kept within 1 to 9, with its origin at the default.
  auto& zoom = library_.ZoomLevel();
  EXPECT_EQ(zoom.Get(), 2);
  EXPECT_EQ(zoom.GetPresets().at("ORIGIN"), 2);
  zoom.Set(12, nullptr);
  EXPECT_EQ(zoom.Get(), 9);
  zoom.Set(0, nullptr);
  EXPECT_EQ(zoom.Get(), 1);
}

struct CommandCase {
  const char* command;
  const char* parameters;
  const char* error;  // null: SUCCESS
  std::vector<std::string> events;
};

TEST_F(LibraryTest, CommandsCheckTheirParametersAndFireTheirList) {
  const CommandCase cases[] = {
      {"ImportItemsToExistingContainer", R"({"paths":["a","b"]})", nullptr, {"ImportItemsToExistingContainer([a,b]|)"}},
      {"ImportItemsToExistingContainer", R"({"container_uri":"x"})", "Invalid file path", {}},
      {"ImportAssetUrisToNewContainer", R"({"uris":["u"]})", nullptr,
       {"ImportAssetUrisToNewContainer(|[u]|false||false|false|false)"}},
      {"ImportAssetUrisToNewContainer",
       R"({"uris":["u",3],"tab_name":"t","container_name":"c","allow_duplicates":true,"select_container":true,"select_first_asset":1})",
       nullptr, {"ImportAssetUrisToNewContainer(t|[u]|false|c|true|true|false)"}},
      {"ImportFileSystemUrisToDefaultNamedContainers", R"({"uris":["u"]})", "Invalid uris or tab_name", {}},
      {"ImportFileSystemUrisToDefaultNamedContainers", R"({"uris":["u"],"tab_name":"t"})", nullptr,
       {"ImportFileSystemUrisToDefaultNamedContainers([u]|t)"}},
      {"ImportItemsToTab", R"({"paths":[]})", nullptr, {"ImportItemsToTab([]|)"}},
      {"AddContainer", "{}", nullptr, {"AddContainer()"}},
      {"RemoveContainer", R"({"container_uri":"assetlist://container/-1"})", "Invalid container uri", {}},
      {"RemoveContainer", R"({"container_uri":"assetlist://space/Music"})", "Invalid container uri", {}},
      {"RemoveContainer", R"({"container_uri":"assetlist://container/"})", "Invalid container uri", {}},
      {"RemoveContainer", R"({"container_uri":"assetlist://container/12abc"})", nullptr,
       {"RemoveContainer(assetlist://container/12abc)"}},
      {"RefreshSmartCrateContents", "{}", "Invalid container uri", {}},
      {"RenameCrate", R"({"crate_uri":"assetlist://container/3"})", "Invalid crate_uri and/or new_name parameter", {}},
      {"RenameCrate", R"({"crate_uri":"assetlist://library","new_name":"n"})", "Invalid container uri", {}},
      {"RenameCrate", R"({"crate_uri":"assetlist://container/3","new_name":""})", nullptr,
       {"RenameCrate(assetlist://container/3|)"}},
      {"DropCrateOnCrateTree", R"({"crate_uri":"assetlist://container/3","new_parent_crate_uri":"assetlist://compound"})",
       "Invalid crate uri", {}},
      {"DropCrateOnCrateTree", R"({"crate_uri":"assetlist://container/3","new_parent_crate_uri":"assetlist://container/4"})",
       nullptr, {"DropCrateOnCrateTree(assetlist://container/3|assetlist://container/4|0)"}},
      {"DropCrateOnTab", R"({"tab_name":"t"})", "Invalid crate_uri and/or tab_name parameter", {}},
      {"AddSelectedAssetsToExistingContainer",
       R"({"source_asset_list_uri":"s","container_uri":"assetlist://space/x"})",
       "Invalid source_asset_list_uri and/or container_uri in command 'AddSelectedAssetsToExistingContainer'", {}},
      {"AddSelectedAssetsToTab", R"({"source_asset_list_uri":"s","tab_name":"t"})", nullptr,
       {"AddSelectedAssetsToTab(s|t)"}},
      {"AddSelectedAssetsToNewContainer", "{}",
       "Invalid source_asset_list_uri in command 'AddSelectedAssetsToNewContainer'", {}},
      {"RemoveSelectedAssetsFromTab", "{}", nullptr, {"RemoveSelectedAssetsFromTab()"}},
      {"Search", "{}", "Missing 'query' parameter for searching the library", {"Search()"}},
      {"Search", R"({"query":"bass"})", nullptr, {"Search(bass)"}},
      {"SelectSingleAsset", R"({"index":2})", nullptr, {"SelectSingleAsset(2)"}},
      {"SelectSingleAsset", R"({"index":2.5})", "'index' parameter not supplied", {}},
      {"ToggleSingleAssetSelect", R"({"index":"3"})", "'index' parameter not supplied", {}},
      {"SetSelectedAssetAttribute", R"({"attribute_value":"x"})", "Missing 'attribute' argument", {}},
      {"SetSelectedAssetAttribute", R"({"attribute":4})", "Missing 'attribute_value' argument", {}},
      {"SetSelectedAssetAttribute", R"({"attribute":4,"attribute_value":"x"})", nullptr,
       {"SetSelectedAssetAttribute({4:x})"}},
      {"RefreshAssetAttributes", "{}", "Missing 'asset_id' argument", {}},
      {"DumpViewModel", R"({"view":"Crate"})",
       "Invalid 'view' parameter of 'Crate'. DumpViewModel command expects a 'view' attribute of either 'crate' or "
       "'asset'.",
       {}},
      {"DumpViewModel", R"({"view":"crate"})", nullptr, {"DumpCrateTreeViewModel()"}},
      {"DumpViewModel", R"({"view":"asset"})", nullptr, {"DumpAssetViewModel()"}},
      {"RelocateFiles", "{}", nullptr, {"RelocateFiles([]||false)"}},
      {"RescanSelectedAssetMetadata", R"({"asset_list_uri":"a","crate_selected":"yes"})", nullptr,
       {"RescanSelectedAssetMetadata(a|false)"}},
      {"CloseLibrary", "{}", nullptr, {"CloseLibrary()"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.parameters);
    events_.clear();
    const CommandResponse response = Send(c.command, c.parameters);
    if (c.error == nullptr) {
      EXPECT_EQ(response.type, CommandResponse::SUCCESS);
      EXPECT_EQ(response.error, "");
    } else {
      EXPECT_EQ(response.type, CommandResponse::INVALID_COMMAND);
      EXPECT_EQ(response.error, c.error);
    }
    EXPECT_EQ(events_, c.events);
  }
}

TEST_F(LibraryTest, OnlyTwoRefusalsAreLogged) {
  const struct {
    const char* command;
    const char* error;
    bool logged;
  } cases[] = {
      {"ImportAssetUrisToNewContainer", "Invalid file path", true},
      {"RescanSelectedAssetMetadata", "Asset list not provided", true},
      {"ImportItemsToTab", "Invalid file path", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    velmor::testing::LogCapture log;
    EXPECT_EQ(Send(c.command, "{}").error, c.error);
    EXPECT_EQ(log.Contains(channel::Data, Severity::Error, std::string("Command response error (code 1): ") + c.error),
              c.logged);
  }
}

}  // namespace
}  // namespace velmor::tidewheel::model

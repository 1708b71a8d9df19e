#include <gtest/gtest.h>

#include <algorithm>

#include "ModelTestSupport.h"
#include "model/AssetListViewColumn.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "support/LogCapture.h"

namespace velmor::tidewheel::model {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::Answer;
using testing::kSuccess;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Handle = std::unique_ptr<data::CallbackHandleBase>;

class SettingsFixture : public testing::ModelFixture {
 protected:
  SettingsFixture() { settings = static_cast<Settings*>(application->AddChild(std::make_unique<Settings>())); }

  Answer SendToSettings(const std::string& name, const std::string& parameters = "{}") {
    return Send("application.settings", name, parameters);
  }

  Settings* settings = nullptr;
};

TEST_F(SettingsFixture, PreferencesInDeclarationOrderWithTheirDefaults) {
  EXPECT_STREQ(settings->GetDescription(), "Application settings");
  const std::string rate = "44100.0000000000";
  testing::ExpectValues(
      *settings,
      {
          {"AutorecoverProjectOriginalPath", "",
           "The original working path of the autorecoverable project file, if there is one"},
          {"AutorecoverSaveInterval", "60", "The period between each autorecover save, in seconds"},
          {"AutoSetCuesEnabled", "1", "Whether cues are automatically created when a sample is loaded"},
          {"ContentFolder", "", "The location we install content to"},
          {"DefaultExportFolder", "", "The default location for exported audio to be saved to"},
          {"DefaultFileDialogFolder", "", "The default location for the file dialog to open"},
          {"DefaultProjectsFolder", "", "The default location for projects to be saved to/loaded from"},
          {"DeleteDeckWarningEnabled", "1", "Whether the user should be warned when attempting deleting a deck"},
          {"DisplayHoverTips", "1", "Display the hover tips"},
          {"DisplayToolTips", "1", "Display the tooltips"},
          {"DjAutoImportExportEnabled", "1",
           "Whether or not to enable DJ auto import/export and the 'Velmor Library' tab - true if enabled"},
          {"EnableStemExportAttenuation", "1", "Apply 6db attenuation to stem export"},
          {"LibraryAutoPreview", "1",
           "Whether previewable files in the library should be automatically previewed when selected"},
          {"LibraryModificationWarningEnabled", "1",
           "Whether the user should be warned when attempting changes to the velmor library"},
          {"LibraryPreviewGain", "1.0000000000", "The gain of the library preview audio."},
          {"MetronomeEnabled", "1", "Whether the metronome plays or not"},
          {"CountInEnabled", "1", "Whether a count-in is played (e.g. by the metronome) when requested to do so"},
          {"PadViewOrder", "top_to_bottom", "Pad view order can either be top_to_bottom or bottom_to_top"},
          {"PlayInKeyPadLayout", "piano_keys",
           "The layout of Pads for a Deck with Play In Key on (pad_keys or piano_keys)"},
          {"PluginsScanAudioUnit", "0", "Whether audio unit plugins are scanned"},
          {"PluginsScanCustomVST", "0", "Whether VST plugins in custom folders are scanned"},
          {"PluginsScanDefaultVST", "1", "Whether VST plugins in system folders are scanned"},
          {"PluginsVSTSearchLocation", "", "A directory to be included when locating VST plugins"},
          {"PreferredAudioBufferSize", "256", "The preferred buffer size for audio devices"},
          {"PreferredAudioOutputDevice", "", "The id of the preferred audio output device"},
          {"PreferredAudioInputDevice", "", "The id of the preferred audio input device"},
          {"PreferredAudioOutputChannelPair", "0", "The active channel pair for the preferred audio output device"},
          {"PreferredAudioInputChannels", "0", "The selected input channels for the preferred audio input device"},
          {"PreferredAudioSampleRate", rate, "The preferred sample rate for audio devices"},
          {"SecondaryAudioOutputEnabled", "0",
           "Enable secondary audio output so other applications (e.g. live stream apps & DAWs) can see Velmor Duvire "
           "as an input"},
          {"PreferredDrumsDeckGenre", "", "The name of the preferred genre for drums decks"},
          {"PreferredKeyNotation", "4", "The preferred key notation (Camelot / Classical / Open)"},
          {"Quantize", "1", "Enables/disables quantized recording"},
          {"QuantizeSize", "1/16", "Size of quantization step to be used"},
          {"RecentDemoProjectPaths", "",
           "The list of demo projects recently installed from packs. Only stores up to the 12 most recent projects "
           "at a time."},
          {"RecentProjectPaths", "",
           "The list of recently worked on projects. Only stores up to the 20 most recent projects at a time."},
          {"SendUsageData", "1", "Whether crash report uploading is enabled"},
          {"DeactivatedMidiDeviceIds", "",
           "The list of IDs corresponding to MIDI devices which have been deactivated by the user, and therefore "
           "should not be auto-activated on startup/hotplug."},
          {"ShowWelcomeScreenOnStartup", "1", "Whether the welcome screen is shown each time the application starts"},
          {"SelectionModeEnabled", "0", "Whether Selection Mode is enabled."},
          {"ItunesAutoImportEnabled", "pull_from_dj",
           "Whether or not to enable iTunes auto import - (pull_from_dj / enabled / disabled) (deprecated)"},
          {"LibraryIncludeSubcrates", "pull_from_dj",
           "Whether library asset list includes assets from subcrates (pull_from_dj / enabled / disabled) "
           "(deprecated)"},
          {"AnalyzeKeyEnabled", "1", "Whether key is analyzed during load or bulk analysis (deprecated)"},
          {"AnalyzeBpmEnabled", "1", "Whether BPM/beatgrids are analyzed during load or bulk analysis (deprecated)"},
          {"LibraryCrateTreePreferredWidth", "-1.0000000000",
           "The preferred width of the crate tree view in the library UI (deprecated)"},
      },
      true, true);
}

TEST_F(SettingsFixture, EnableSecondaryAudioOutputRelaysTheFlag) {
  std::vector<bool> requests;
  Handle handle =
      settings->SecondaryAudioOutputRequested.Add([&requests](bool enable) { requests.push_back(enable); }, nullptr);
  EXPECT_EQ(SendToSettings("EnableSecondaryAudioOutput", R"({"enable":true})"), kSuccess);
  EXPECT_EQ(SendToSettings("EnableSecondaryAudioOutput", R"({"enable":false})"), kSuccess);
  const std::string refusal = "EnableSecondaryAudioOutput command is missing 'enable' parameter";
  for (const std::string& parameters : {std::string(R"({"enable":1})"), std::string("{}")}) {
    const LogCapture log;
    const ErrorHookRecorder hooks;
    EXPECT_EQ(SendToSettings("EnableSecondaryAudioOutput", parameters), (Answer{"INVALID_COMMAND", refusal}));
    EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Command response error (code 1): " + refusal));
  }
  EXPECT_EQ(requests, (std::vector<bool>{true, false}));
  EXPECT_EQ(settings->GetValue("SecondaryAudioOutputEnabled")->ToString(), "0") << "the command sets no value";
}

TEST_F(SettingsFixture, SaveSettingsSkipsTheCallersOwnSubscriptions) {
  int saves = 0;
  int ownSaves = 0;
  Handle handle = settings->SaveSettingsRequested.Add([&saves] { ++saves; }, nullptr);
  Handle own = settings->SaveSettingsRequested.Add([&ownSaves] { ++ownSaves; }, &caller);
  EXPECT_EQ(SendToSettings("SaveSettings"), kSuccess);
  EXPECT_EQ(SendToSettings("SaveSettings"), kSuccess);
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(ownSaves, 0);
}

TEST_F(SettingsFixture, SubscriptionsChangedDuringSaveTakeEffectAfterIt) {
  std::vector<std::string> calls;
  Handle late;
  Handle second;
  Handle first = settings->SaveSettingsRequested.Add(
      [&] {
        calls.push_back("first");
        second.reset();
        if (!late) late = settings->SaveSettingsRequested.Add([&calls] { calls.push_back("late"); }, nullptr);
      },
      nullptr);
  second = settings->SaveSettingsRequested.Add([&calls] { calls.push_back("second"); }, nullptr);
  SendToSettings("SaveSettings");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  SendToSettings("SaveSettings");
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(SettingsFixture, AssetListColumnsInChildOrder) {
  EXPECT_TRUE(settings->GetAssetListViewColumns().empty());
  auto* first = settings->AddChild(std::make_unique<AssetListViewColumn>());
  auto* second = settings->AddChild(std::make_unique<AssetListViewColumn>());
  EXPECT_NE(settings->AddChild(std::make_unique<Onboarding>()), nullptr);
  EXPECT_EQ(settings->GetAssetListViewColumns(),
            (std::vector<AssetListViewColumn*>{static_cast<AssetListViewColumn*>(first),
                                               static_cast<AssetListViewColumn*>(second)}));
}

}  // namespace
}  // namespace velmor::tidewheel::model

#include "model/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "model/AssetListViewColumn.h"
#include "model/CommandParameters.h"
#include "model/KeyNotation.h"
#include "model/ModelConstants.h"
#include "model/TypedChildren.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;
using Texts = std::vector<std::string>;

constexpr std::size_t kRecentProjectPathLimit = 20;
constexpr double kTicksPerBeat = 960.0;
constexpr double kSixteenthInTicks = 240.0;

// The division n of a quantize text "1/n": the number at the start of the text after its first
// two characters, white space skipped; nothing when there is none.
std::optional<double> ReadDivision(const std::string& text) {
  if (text.size() < 2) return std::nullopt;
  const char* digits = text.c_str() + 2;
  char* end = nullptr;
  const double division = std::strtod(digits, &end);
  if (end == digits) return std::nullopt;
  return division;
}

}  // namespace

Settings::Settings()
    : DataGroup("settings", "Application settings",
                {{"assetListViewColumn", Cardinality::Many}, {"onboarding", Cardinality::One}}) {
  AddValues();
  AddCommand("EnableSecondaryAudioOutput", "Enables the secondary audio output",
             &Settings::HandleEnableSecondaryAudioOutput);
  AddCommand("SaveSettings", "Save current settings", &Settings::HandleSaveSettings);
}

Settings::~Settings() = default;

void Settings::AddValues() {
  DeclareTransientValue<std::string>(*this, "AutorecoverProjectOriginalPath", "",
                                     "The original working path of the autorecoverable project file, if there is one");
  DeclareTransientValue<std::int32_t>(*this, "AutorecoverSaveInterval", 60,
                                      "The period between each autorecover save, in seconds");
  DeclareTransientValue(*this, "AutoSetCuesEnabled", true,
                        "Whether cues are automatically created when a sample is loaded");
  DeclareTransientValue<std::string>(*this, "ContentFolder", "", "The location we install content to");
  DeclareTransientValue<std::string>(*this, "DefaultExportFolder", "",
                                     "The default location for exported audio to be saved to");
  DeclareTransientValue<std::string>(*this, "DefaultFileDialogFolder", "",
                                     "The default location for the file dialog to open");
  DeclareTransientValue<std::string>(*this, "DefaultProjectsFolder", "",
                                     "The default location for projects to be saved to/loaded from");
  DeclareTransientValue(*this, "DeleteDeckWarningEnabled", true,
                        "Whether the user should be warned when attempting deleting a deck");
  DeclareTransientValue(*this, "DisplayHoverTips", true, "Display the hover tips");
  DeclareTransientValue(*this, "DisplayToolTips", true, "Display the tooltips");
  DeclareTransientValue(
      *this, "DjAutoImportExportEnabled", true,
      "Whether or not to enable DJ auto import/export and the 'Velmor Library' tab - true if enabled");
  DeclareTransientValue(*this, "EnableStemExportAttenuation", true, "Apply 6db attenuation to stem export");
  DeclareTransientValue(*this, "LibraryAutoPreview", true,
                        "Whether previewable files in the library should be automatically previewed when selected");
  DeclareTransientValue(*this, "LibraryModificationWarningEnabled", true,
                        "Whether the user should be warned when attempting changes to the velmor library");
  DeclareTransientValue(*this, "LibraryPreviewGain", 1.0, "The gain of the library preview audio.");
  DeclareTransientValue(*this, "MetronomeEnabled", true, "Whether the metronome plays or not");
  DeclareTransientValue(*this, "CountInEnabled", true,
                        "Whether a count-in is played (e.g. by the metronome) when requested to do so");
  DeclareTransientValue<std::string>(*this, "PadViewOrder", "top_to_bottom",
                                     "Pad view order can either be top_to_bottom or bottom_to_top");
  DeclareTransientValue<std::string>(*this, "PlayInKeyPadLayout", "piano_keys",
                                     "The layout of Pads for a Deck with Play In Key on (pad_keys or piano_keys)");
  DeclareTransientValue(*this, "PluginsScanAudioUnit", false, "Whether audio unit plugins are scanned");
  DeclareTransientValue(*this, "PluginsScanCustomVST", false, "Whether VST plugins in custom folders are scanned");
  DeclareTransientValue(*this, "PluginsScanDefaultVST", true, "Whether VST plugins in system folders are scanned");
  DeclareTransientValue<std::string>(*this, "PluginsVSTSearchLocation", "",
                                     "A directory to be included when locating VST plugins");
  DeclareTransientValue<std::int32_t>(*this, "PreferredAudioBufferSize", 256,
                                      "The preferred buffer size for audio devices");
  DeclareTransientValue<std::string>(*this, "PreferredAudioOutputDevice", "",
                                     "The id of the preferred audio output device");
  DeclareTransientValue<std::string>(*this, "PreferredAudioInputDevice", "",
                                     "The id of the preferred audio input device");
  DeclareTransientValue<std::int32_t>(*this, "PreferredAudioOutputChannelPair", 0,
                                      "The active channel pair for the preferred audio output device");
  DeclareTransientValue(*this, "PreferredAudioInputChannels", std::vector<std::int32_t>{0},
                        "The selected input channels for the preferred audio input device");
  DeclareTransientValue(*this, "PreferredAudioSampleRate", 44100.0, "The preferred sample rate for audio devices");
  DeclareTransientValue(
      *this, "SecondaryAudioOutputEnabled", false,
      "Enable secondary audio output so other applications (e.g. live stream apps & DAWs) can see Velmor Duvire "
      "as an input");
  DeclareTransientValue<std::string>(*this, "PreferredDrumsDeckGenre", "",
                                     "The name of the preferred genre for drums decks");
  DeclareTransientValue(*this, "PreferredKeyNotation", musical_theory::KeyNotation::CLASSICAL,
                        "The preferred key notation (Camelot / Classical / Open)");
  DeclareTransientValue(*this, "Quantize", true, "Enables/disables quantized recording");
  DeclareTransientValue<std::string>(*this, "QuantizeSize", "1/16", "Size of quantization step to be used");
  DeclareTransientValue(
      *this, "RecentDemoProjectPaths", Texts{},
      "The list of demo projects recently installed from packs. Only stores up to the 12 most recent projects at "
      "a time.");
  DeclareTransientValue(
      *this, "RecentProjectPaths", Texts{},
      "The list of recently worked on projects. Only stores up to the 20 most recent projects at a time.");
  DeclareTransientValue(*this, "SendUsageData", true, "Whether crash report uploading is enabled");
  DeclareTransientValue(
      *this, "DeactivatedMidiDeviceIds", Texts{},
      "The list of IDs corresponding to MIDI devices which have been deactivated by the user, and therefore "
      "should not be auto-activated on startup/hotplug.");
  DeclareTransientValue(*this, "ShowWelcomeScreenOnStartup", true,
                        "Whether the welcome screen is shown each time the application starts");
  DeclareTransientValue(*this, "SelectionModeEnabled", false, "Whether Selection Mode is enabled.");
  DeclareTransientValue(
      *this, "ItunesAutoImportEnabled", std::string(TRI_STATE_PULL_FROM_DJ),
      "Whether or not to enable iTunes auto import - (pull_from_dj / enabled / disabled) (deprecated)");
  DeclareTransientValue(*this, "LibraryIncludeSubcrates", std::string(TRI_STATE_PULL_FROM_DJ),
                        "Whether library asset list includes assets from subcrates (pull_from_dj / enabled / disabled) "
                        "(deprecated)");
  DeclareTransientValue(*this, "AnalyzeKeyEnabled", true,
                        "Whether key is analyzed during load or bulk analysis (deprecated)");
  DeclareTransientValue(*this, "AnalyzeBpmEnabled", true,
                        "Whether BPM/beatgrids are analyzed during load or bulk analysis (deprecated)");
  DeclareTransientValue(*this, "LibraryCrateTreePreferredWidth", -1.0,
                        "The preferred width of the crate tree view in the library UI (deprecated)");
}

std::vector<AssetListViewColumn*> Settings::GetAssetListViewColumns() const {
  return TypedChildren<AssetListViewColumn>(*this, "assetListViewColumn");
}

void Settings::AddRecentProjectPath(const std::string& path) {
  auto* value = data::GetTypedValue<Texts>(*this, "RecentProjectPaths");
  Texts paths = value->Get();
  if (const auto known = std::find(paths.begin(), paths.end(), path); known != paths.end()) {
    paths.erase(known);
  } else if (paths.size() >= kRecentProjectPathLimit) {
    paths.resize(kRecentProjectPathLimit - 1);
  }
  paths.insert(paths.begin(), path);
  value->Set(std::move(paths), nullptr);
}

double Settings::GetQuantizeSizeInTicks() const {
  const std::string& text = data::GetTypedValue<std::string>(*this, "QuantizeSize")->Get();
  const std::optional<double> division = ReadDivision(text);
  const double ticks = division ? 4.0 / *division * kTicksPerBeat : 0.0;
  if (!division || !std::isfinite(*division) || !(*division > 0.0) || !std::isfinite(ticks)) {
    VELMOR_LOG_WARNING(Model) << "Quantize size '" << text << "' is not a positive note division; using 1/16";
    return kSixteenthInTicks;
  }
  return ticks;
}

CommandResponse Settings::HandleEnableSecondaryAudioOutput(const DataCommand& command, const CallerID&) {
  const auto enable = BoolParameter(command, "enable");
  if (!enable) {
    return CommandResponse::InvalidCommand("EnableSecondaryAudioOutput command is missing 'enable' parameter");
  }
  SecondaryAudioOutputRequested.Invoke(*enable);
  return CommandResponse{};
}

CommandResponse Settings::HandleSaveSettings(const DataCommand&, const CallerID& caller) {
  SaveSettingsRequested.Invoke(&caller);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/AudioGraph.h"
#include "model/BatchHold.h"
#include "model/CommandParameters.h"
#include "model/CurveBindings.h"
#include "model/CurveSequence.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"
#include "model/UsageEvents.h"
#include "velmor/audio/Scale.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

void ReportSceneAdded(const char* label) {
  velmor::analytics::SendEvent(velmor::analytics::category::kScenes, "Add Scene", label, velmor::analytics::kNoValue);
}

bool HasSlotNumber(const Project& project, std::int32_t slotNumber) {
  for (const Scene* scene : project.Scenes()) {
    if (scene->SlotNumber().Get() == slotNumber) return true;
  }
  return false;
}

// Binds the project's idle curves of the deck channel's parameters into a new pattern.
void BindIdleCurves(const Project& project, const DeckChannel& channel, Pattern& pattern, const CallerID* caller) {
  const data::DataRegistry* registry = project.GetRegistry();
  for (const CurveSequence* curve : CurveSequenceChildren(project)) {
    if (!curve->Idle().Get()) continue;
    const auto* value = registry != nullptr
                            ? dynamic_cast<data::DataValueBase*>(registry->Find(curve->TargetParameterId().Get()))
                            : nullptr;
    if (value == nullptr) {
      VELMOR_LOG_ERROR(Model) << "The curve sequence target parameter data value does not exist.";
      continue;
    }
    const data::DataGroup* group = value->GetParent();
    if (group == nullptr) {
      VELMOR_LOG_ERROR(Model) << "The curve sequence target parameter data group does not exist.";
      continue;
    }
    if (FindDeckChannelAncestor(*group) != &channel) continue;
    const auto* node = dynamic_cast<const audio::model::Node*>(group);
    if (node == nullptr) node = FindNodeAncestor(*group);
    if (node == nullptr) {
      VELMOR_LOG_ERROR(Model)
          << "Parameter endpoint must be a data value of an audio node data group in a deckChannel.";
      continue;
    }
    AppendBinding(pattern, curve->GetId(), node->GetId(), caller);
  }
}

// The identifiers of the sequences the scene uses: every binding's, and the inactive one of
// the two note sequences of a pattern that has a secondary.
std::vector<std::int32_t> SequencesOfScene(const Scene& scene) {
  std::vector<std::int32_t> ids;
  for (const Pattern* pattern : scene.GetPatterns()) {
    for (const SequenceBinding* binding : SequenceBindingChildren(*pattern)) ids.push_back(binding->SequenceId().Get());
    if (pattern->SecondaryNoteSequenceId().Get() == data::Id{}) continue;
    const bool primaryActive = pattern->PrimaryNoteSequenceId().Get() == pattern->ActiveNoteSequenceId().Get();
    ids.push_back(primaryActive ? pattern->SecondaryNoteSequenceId().Get() : pattern->PrimaryNoteSequenceId().Get());
  }
  return ids;
}

template <typename Group>
Group* Alive(const std::weak_ptr<data::DataGroup::Lifetime>& lifetime) {
  const auto token = lifetime.lock();
  return token ? dynamic_cast<Group*>(token->GetOwner()) : nullptr;
}

// Gives the patterns of a scene's copy their own note sequences and copies of the curves
// they bind, idle curves excepted, which stay shared. The new sequences' batch counters are
// raised into the batches.
void CopySequencesOfPatterns(Project& project, Scene& copy, std::deque<BatchHold>& batches, const CallerID* caller) {
  // The project's children before any copy, to tell the copied scene's sequences from new ones.
  std::unordered_map<std::int32_t, std::weak_ptr<data::DataGroup::Lifetime>> before;
  for (const data::DataGroup* child : project.GetAllChildren()) before.emplace(child->GetId(), child->GetLifetime());
  data::DataGroupFactory* factory = project.GetFactory();
  for (Pattern* pattern : copy.GetPatterns()) {
    const data::Id primary = pattern->PrimaryNoteSequenceId().Get();
    const data::Id secondary = pattern->SecondaryNoteSequenceId().Get();
    const bool primaryActive = primary == pattern->ActiveNoteSequenceId().Get();
    const data::Id newPrimary = project.AddNoteSequenceCopy(primary);
    pattern->PrimaryNoteSequenceId().Set(newPrimary, caller);
    if (primaryActive) pattern->ActiveNoteSequenceId().Set(newPrimary, caller);
    if (secondary != data::Id{}) {
      const data::Id newSecondary = project.AddNoteSequenceCopy(secondary);
      pattern->SecondaryNoteSequenceId().Set(newSecondary, caller);
      if (!primaryActive) pattern->ActiveNoteSequenceId().Set(newSecondary, caller);
    }
    for (SequenceBinding* binding : GetSequenceBindings(*pattern)) {
      const auto found = before.find(binding->SequenceId().Get());
      if (found == before.end()) continue;
      if (Alive<NoteSequence>(found->second) != nullptr) {
        const data::Id active = pattern->ActiveNoteSequenceId().Get();
        binding->SequenceId().Set(active, caller);
        if (auto* notes = dynamic_cast<NoteSequence*>(FindChildWithId(project, active))) {
          batches.emplace_back(notes->NotesBatchCount());
        }
      } else if (auto* curve = Alive<CurveSequence>(found->second); curve != nullptr && !curve->Idle().Get()) {
        std::unique_ptr<CurveSequence> curveCopy = factory != nullptr ? CopyCurveSequence(*curve, *factory) : nullptr;
        if (curveCopy == nullptr) continue;
        batches.emplace_back(curveCopy->KeyFramesBatchCount());
        if (const CurveSequence* added = AppendChild(project, std::move(curveCopy))) {
          binding->SequenceId().Set(added->GetId(), caller);
        }
      }
    }
  }
}

}  // namespace

void Project::AddSceneCommands() {
  AddCommand("AddScene", "Adds an empty scene with a pattern for each deck", "id-command-scene-add",
             &Project::HandleAddScene);
  AddCommand("DuplicateScene", "Adds a copy of a scene with copies of its sequences", "id-command-scene-duplicate",
             &Project::HandleDuplicateScene);
  AddCommand("RemoveScene", "Removes a scene and the sequences it used", "id-command-scene-remove",
             &Project::HandleRemoveScene);
}

void Project::SetSelectedScene(const Scene& scene, const CallerID* caller) {
  data::GetTypedValue<data::Id>(*this, "SelectedSceneId")->Set(scene.GetId(), caller);
}

CommandResponse Project::HandleAddScene(const DataCommand& command, const CallerID& caller) {
  ReportSceneAdded("Empty scene added");
  const std::int32_t slotNumber = IntParameter(command, "slot_number").value_or(-1);
  const std::string name = TextParameter(command, "name").value_or(std::string());
  const Scene* scene = CreateScene(slotNumber, name, &caller);
  if (scene == nullptr) return CommandResponse::InvalidCommand("Failed to create scene");
  SetSelectedScene(*scene, &caller);
  return CommandResponse{};
}

Scene* Project::CreateScene(std::int32_t slotNumber, const std::string& name, const CallerID* caller) {
  if (const ScenePlayer* player = GetScenePlayer(*this)) {
    if (auto* shown = data::GetTypedValue<bool>(*player, "ShowAutomationView")) shown->Set(false, caller);
  }
  if (slotNumber == -1) {
    slotNumber = NextFreeSlotNumber(GetScenes());
  } else if (HasSlotNumber(*this, slotNumber)) {
    VELMOR_LOG_ERROR(Data) << "A scene with the specified slot number already exists.";
    return nullptr;
  }
  auto made = std::make_unique<Scene>();
  made->SlotNumber().Set(slotNumber, caller);
  made->Name().Set(name.empty() ? MakeUniqueSceneName("Scene 2") : name, caller);
  Scene* scene = AppendChild(*this, std::move(made));
  if (scene == nullptr) return nullptr;
  const auto alive = scene->GetLifetime();
  const int sceneIndex = static_cast<int>(GetChildCount("scene")) - 1;
  const AudioGraph* graph = GetAudioGraph();
  const int channels = graph != nullptr ? static_cast<int>(graph->GetChildCount("deckChannel")) : 0;
  for (int channel = 0; channel < channels && !alive.expired(); ++channel) {
    AddPatternForDeckChannel(channel, sceneIndex, caller);
  }
  return alive.expired() ? nullptr : scene;
}

std::int32_t Project::NextFreeSlotNumber(const std::vector<Scene*>& scenes) {
  std::vector<std::int32_t> slots;
  for (const Scene* scene : scenes) slots.push_back(scene->SlotNumber().Get());
  std::sort(slots.begin(), slots.end());
  std::int32_t free = 0;
  while (static_cast<std::size_t>(free) < slots.size() && slots[static_cast<std::size_t>(free)] == free) ++free;
  return free;
}

Pattern* Project::AddPatternForDeckChannel(int deckChannelIndex, int sceneIndex, const CallerID* caller) {
  const AudioGraph* graph = GetAudioGraph();
  DeckChannel* channel = graph != nullptr ? GetDeckChannel(*graph, deckChannelIndex) : nullptr;
  Scene* scene = GetScene(*this, sceneIndex);
  if (channel == nullptr || scene == nullptr) {
    VELMOR_LOG_ERROR(Model) << "No deck channel " << deckChannelIndex << " or scene " << sceneIndex
                            << " to add a pattern for.";
    return nullptr;
  }
  auto pattern = std::make_unique<Pattern>();
  pattern->DeckChannelId().Set(channel->GetId(), caller);
  const data::DataGroup* deck = GetDeck(*channel);
  const audio::model::Node* source = GetDeckSoundSource(*channel);
  if (source != nullptr) {
    const auto* typeValue = data::GetTypedValue<std::string>(*channel, "Type");
    const std::string type = typeValue != nullptr ? typeValue->Get() : std::string();
    auto primary = std::make_unique<NoteSequence>();
    SetUpPatternNoteSequence(*primary, true, type, deck, caller);
    const NoteSequence* primaryAdded = AppendChild(*this, std::move(primary));
    const data::Id primaryId = primaryAdded != nullptr ? data::Id(primaryAdded->GetId()) : data::Id{};
    SequenceBinding* binding = AppendBinding(*pattern, primaryId, source->GetId(), caller);
    pattern->PrimaryNoteSequenceId().Set(primaryId, caller);
    pattern->ActiveNoteSequenceId().Set(primaryId, caller);
    if (type == "Sample") {
      auto secondary = std::make_unique<NoteSequence>();
      SetUpPatternNoteSequence(*secondary, false, type, deck, caller);
      const NoteSequence* secondaryAdded = AppendChild(*this, std::move(secondary));
      const data::Id secondaryId = secondaryAdded != nullptr ? data::Id(secondaryAdded->GetId()) : data::Id{};
      pattern->SecondaryNoteSequenceId().Set(secondaryId, caller);
      const auto* keyboardPad =
          deck != nullptr ? data::GetTypedValue<std::int32_t>(*deck, "KeyboardModePadIndex") : nullptr;
      if (keyboardPad != nullptr && keyboardPad->Get() >= 0) {
        pattern->ActiveNoteSequenceId().Set(secondaryId, caller);
        if (binding != nullptr) binding->SequenceId().Set(secondaryId, caller);
      }
    }
    BindIdleCurves(*this, *channel, *pattern, caller);
  }
  return static_cast<Pattern*>(
      scene->InsertChild(std::move(pattern), static_cast<unsigned>(deckChannelIndex), std::nullopt, nullptr));
}

void Project::SetUpPatternNoteSequence(NoteSequence& sequence, bool primary, const std::string& deckType,
                                       const data::DataGroup* deck, const CallerID* caller) const {
  if (primary && (deckType == "Sample" || deckType == "Drums")) {
    sequence.Transposable().Set(false, caller);
    return;
  }
  sequence.Transposable().Set(true, caller);
  auto scaleType = data::GetTypedValue<musical_theory::Scale::Type>(*this, "ScaleType")->Get();
  const auto* playInKey = deck != nullptr ? data::GetTypedValue<bool>(*deck, "PlayInKey") : nullptr;
  if (playInKey != nullptr && !playInKey->Get()) scaleType = musical_theory::Scale::Type::CHROMATIC;
  sequence.ScaleRootNote().Set(data::GetTypedValue<musical_theory::Note>(*this, "ScaleRootNote")->Get(), caller);
  sequence.ScaleType().Set(scaleType, caller);
}

data::Id Project::AddNoteSequenceCopy(data::Id sequenceId) {
  auto* source = dynamic_cast<NoteSequence*>(FindChildWithId(*this, sequenceId));
  data::DataGroupFactory* factory = GetFactory();
  std::unique_ptr<NoteSequence> copy =
      source != nullptr && factory != nullptr ? CopyNoteSequence(*source, *factory) : nullptr;
  if (copy == nullptr) return data::Id{};
  NoteSequence& held = *copy;
  const BatchHold batch(held.NotesBatchCount());
  const NoteSequence* added = AppendChild(*this, std::move(copy));
  return added != nullptr ? data::Id(added->GetId()) : data::Id{};
}

CommandResponse Project::HandleDuplicateScene(const DataCommand& command, const CallerID& caller) {
  ReportSceneAdded("Copied scene added");
  const std::optional<std::int32_t> id = IntParameter(command, "id");
  if (!id)
    return CommandResponse::InvalidCommand("Duplicate scene command will always specify the id of scene to duplicate.");
  const std::optional<std::int32_t> requestedSlot = IntParameter(command, "slot_number");
  if (requestedSlot && HasSlotNumber(*this, *requestedSlot)) {
    return CommandResponse::InvalidCommand(
        "Failed to duplicate scene: a scene with the specified slot number already exists.");
  }
  auto* source = dynamic_cast<Scene*>(FindChildWithId(*this, *id));
  if (source == nullptr)
    return CommandResponse::InvalidCommand("Didn't find scene to duplicate with the specified id.");
  data::DataGroupFactory* factory = GetFactory();
  std::unique_ptr<Scene> copy = factory != nullptr ? CopyScene(*source, *factory) : nullptr;
  if (copy == nullptr) {
    VELMOR_LOG_ERROR(Model) << "The scene could not be copied by the group factory.";
    return CommandResponse::InvalidCommand("Failed to duplicate scene.");
  }

  copy->Position().Set(0.0, &caller);
  const std::int32_t slotNumber = requestedSlot.value_or(-1) < 0 ? NextFreeSlotNumber(GetScenes()) : *requestedSlot;
  copy->SlotNumber().Set(slotNumber, &caller);
  const std::string& sourceName = source->Name().Get();
  copy->Name().Set(MakeUniqueSceneName(sourceName == "Intro" ? "Scene 2" : sourceName), &caller);
  {
    // Held until every sequence of the copy exists, so that observers rebuild once.
    std::deque<BatchHold> batches;
    CopySequencesOfPatterns(*this, *copy, batches, &caller);
  }
  const Scene* added = AppendChild(*this, std::move(copy));
  if (added != nullptr) SetSelectedScene(*added, &caller);
  return CommandResponse{};
}

CommandResponse Project::HandleRemoveScene(const DataCommand& command, const CallerID& caller) {
  Scene* scene = nullptr;
  if (const std::optional<std::int32_t> index = IntParameter(command, "index")) {
    scene = *index >= 0 ? GetScene(*this, *index) : nullptr;
  } else {
    const std::optional<std::int32_t> slotNumber = IntParameter(command, "slot_number");
    if (!slotNumber) {
      return CommandResponse::InvalidCommand(
          "Remove scene command will always specify the index or slot_number of the scene to delete.");
    }
    if (*slotNumber < 0) return CommandResponse::InvalidCommand("Cannot remove a scene with a negative slot number");
    for (Scene* candidate : Scenes()) {
      if (candidate->SlotNumber().Get() == *slotNumber) {
        scene = candidate;
        break;
      }
    }
  }
  // A project keeps its last scene.
  if (GetChildCount("scene") < 2) return CommandResponse{};
  if (scene == nullptr) return CommandResponse::InvalidCommand("Failed to remove a scene because it didn't exist.");

  const std::vector<std::int32_t> sequences = SequencesOfScene(*scene);
  const auto self = GetLifetime();
  RemoveChild(scene, nullptr);
  for (const std::int32_t sequenceId : sequences) {
    if (self.expired()) break;
    DataCommand removal("RemoveSequence", GetId(), GetName());
    removal.AddParameter("id", data::ValueVariant(sequenceId));
    (void)ProcessCommand(removal, caller);
  }
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model

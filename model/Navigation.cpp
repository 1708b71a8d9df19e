#include "model/Navigation.h"

#include "model/CurveSequence.h"
#include "model/KeyFrame.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"

namespace velmor::tidewheel::model {
namespace {

template <typename Sequence>
std::unique_ptr<Sequence> CopySequence(Sequence& sequence, data::DataGroupFactory& factory) {
  std::unique_ptr<data::DataGroup> copy = data::DataGroup::DeepCopy(sequence, factory);
  if (dynamic_cast<Sequence*>(copy.get()) == nullptr) return nullptr;
  return std::unique_ptr<Sequence>(static_cast<Sequence*>(copy.release()));
}

}  // namespace

ScenePlayer* GetScenePlayer(const data::DataGroup& group) { return group.GetTypedChild<ScenePlayer>("scenePlayer", 0); }

Scene* GetScene(const data::DataGroup& group, int index) { return group.GetTypedChild<Scene>("scene", index); }

SequenceBinding* GetSequenceBinding(const data::DataGroup& group, int index) {
  return group.GetTypedChild<SequenceBinding>("sequenceBinding", index);
}

ChildRange<SequenceBinding> SequenceBindingChildren(const data::DataGroup& group) {
  return Children<SequenceBinding>(group, "sequenceBinding");
}

std::vector<SequenceBinding*> GetSequenceBindings(const data::DataGroup& group) {
  return TypedChildren<SequenceBinding>(group, "sequenceBinding");
}

ChildRange<CurveSequence> CurveSequenceChildren(const data::DataGroup& group) {
  return Children<CurveSequence>(group, "curveSequence");
}

std::vector<CurveSequence*> GetCurveSequences(const data::DataGroup& group) {
  return TypedChildren<CurveSequence>(group, "curveSequence");
}

ChildRange<KeyFrame> KeyFrameChildren(const data::DataGroup& group) { return Children<KeyFrame>(group, "keyFrame"); }

Project* FindProjectAncestor(const data::Data& node) { return FindAncestor<Project>(node); }

Scene* FindSceneAncestor(const data::Data& node) { return FindAncestor<Scene>(node); }

std::unique_ptr<NoteSequence> CopyNoteSequence(NoteSequence& sequence, data::DataGroupFactory& factory) {
  return CopySequence(sequence, factory);
}

std::unique_ptr<CurveSequence> CopyCurveSequence(CurveSequence& sequence, data::DataGroupFactory& factory) {
  return CopySequence(sequence, factory);
}

}  // namespace velmor::tidewheel::model

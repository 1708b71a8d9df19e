#include "model/Navigation.h"

#include "model/CurveSequence.h"
#include "model/KeyFrame.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"

namespace velmor::tidewheel::model {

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

}  // namespace velmor::tidewheel::model

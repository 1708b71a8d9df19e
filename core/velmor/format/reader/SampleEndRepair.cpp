#include "velmor/format/reader/SampleEndRepair.h"

#include "model/Arrangement.h"
#include "model/Clip.h"
#include "model/Sample.h"
#include "model/Track.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;

bool IsReversed(const audio::model::Sample& sample) {
  const auto* reverse = data::GetTypedValue<bool>(sample, "Reverse");
  return reverse != nullptr && reverse->Get();
}

void RepairClip(const model::Clip& clip, double bpm) {
  audio::model::Sample* sample = clip.GetSample();
  if (sample == nullptr) return;
  const double start = clip.SecondsToTicks(sample->StartPosition().Get(), bpm);
  const double length = clip.Length().Get();
  const double end = IsReversed(*sample) ? start - length : start + length;
  sample->EndPosition().Set(clip.TicksToSeconds(end, bpm), nullptr);
}

}  // namespace

void RepairSampleEndPositions(const model::Arrangement& arrangement, double bpm) {
  for (const model::Track* track : model::GetTracks(arrangement)) {
    if (track->Type().Get() != model::TrackType::AUDIO) continue;
    for (const model::Clip* clip : model::GetClips(*track)) RepairClip(*clip, bpm);
  }
}

}  // namespace velmor::format

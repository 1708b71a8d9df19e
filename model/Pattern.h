#pragma once

#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

class SequenceBinding;

// A scene's pattern for one deck channel. The project owns the sequences; the pattern's
// sequence bindings tie each of them to the audio node that plays it.
class Pattern : public data::DataGroup {
 public:
  Pattern();
  ~Pattern() override;

  data::DataValue<data::Id>& ActiveNoteSequenceId() const { return *activeNoteSequenceId_; }
  data::DataValue<data::Id>& PrimaryNoteSequenceId() const { return *primaryNoteSequenceId_; }
  data::DataValue<data::Id>& SecondaryNoteSequenceId() const { return *secondaryNoteSequenceId_; }
  data::DataValue<data::Id>& DeckChannelId() const { return *deckChannelId_; }

  // The first binding, in child order, of a parameter curve that automates the value; null
  // when none does. Bindings of no curve sequence, or of other curve types, are skipped.
  SequenceBinding* FindParameterCurveBinding(data::Id valueId) const;

 private:
  data::CommandResponse HandleAddSequenceBinding(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveSequenceBinding(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<data::Id>* activeNoteSequenceId_;
  data::DataValue<data::Id>* primaryNoteSequenceId_;
  data::DataValue<data::Id>* secondaryNoteSequenceId_;
  data::DataValue<data::Id>* deckChannelId_;
};

// Makes the destination note sequence a copy of the source (with the caller) when both
// identifiers are valid; when only one is, logs an error naming the pattern; when neither is,
// does nothing. Identifiers that name no note sequence change nothing.
void CopyNoteSequenceContents(const Pattern& pattern, data::Id sourceId, data::Id destinationId,
                              const data::CallerID* caller);

}  // namespace velmor::tidewheel::model

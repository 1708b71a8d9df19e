#include "velmor/data/DataGroup.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "velmor/data/BatchCountGuard.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Cardinality = DataGroup::Cardinality;
using Handle = std::unique_ptr<CallbackHandleBase>;

class Note : public DataGroup {
 public:
  Note() : DataGroup("note", "A note", ALLOW_NO_CHILDREN) {
    pitch = AddValue<double>("Pitch", 60.0, "Pitch", false, false);
    tags = AddValue<std::vector<std::string>>("Tags", {}, "Tags", false, false);
    tied = AddValue<Id>("TiedTo", Id(), "Tied note", false, true);
  }
  DataValue<double>* pitch;
  DataValue<std::vector<std::string>>* tags;
  DataValue<Id>* tied;
};

class Sequence : public DataGroup {
 public:
  Sequence() : DataGroup("sequence", "A sequence", {{"note", Cardinality::Many}, {"grid", Cardinality::One}}) {
    batch = AddValue<BatchCount>("NotesBatchCount", BatchCount(), "Batch", false, true);
    owner = AddValue<Id>("Owner", Id(), "Owner", false, true);
  }
  DataValue<BatchCount>* batch;
  DataValue<Id>* owner;
};

// core > application > sequence, with the model's serialiser (ids on), a factory, undo and change messages.
class CommandsFixture : public ::testing::Test {
 protected:
  CommandsFixture() : actions(tree.EnableUndo()) {
    factory.Register<Note>("note");
    factory.Register<Sequence>("sequence");
    tree.core->SetSerializer(&serializer);
    tree.core->SetFactory(&factory);
    tree.registry.SetChangeMessagesWanted(true);
    DataGroup* application = tree.core->AddChild(testing::MakeGroup("application"));
    sequence = static_cast<Sequence*>(application->AddChild(factory.Create("sequence")));
    tree.TakeOutgoing();
    actions.Clear();
  }

  CommandResponse Run(const std::string& name, const std::string& parameters, DataGroup* target = nullptr) {
    target = target != nullptr ? target : sequence;
    return target->ProcessCommand(
        DataCommand(R"({"id":)" + std::to_string(target->GetId()) + R"(,"name":")" + name + R"(","parameters":)" +
                    parameters + "}"),
        caller);
  }
  // A note as the "data" text of a command.
  std::string NoteData(double pitch) {
    Note note;
    note.pitch->Set(pitch, nullptr);
    DataCommand holder("x", 0, "");
    holder.AddGroupParameter("data", note, plainSerializer);
    return holder.GetParametersString();
  }
  std::string With(const std::string& data, const std::string& more) {
    return data.substr(0, data.size() - 1) + "," + more + "}";
  }
  std::vector<double> Pitches() {
    std::vector<double> pitches;
    for (DataGroup* note : sequence->GetAllChildren()) pitches.push_back(static_cast<Note*>(note)->pitch->Get());
    return pitches;
  }

  testing::TreeFixture tree;
  ActionList& actions;
  DataGroupFactory factory;
  DataGroupSerializationJSON serializer{true, true, factory, nullptr};
  DataGroupSerializationJSON plainSerializer{false, false, factory, nullptr};
  Sequence* sequence = nullptr;
  CallerID caller;
};

TEST_F(CommandsFixture, InsertChildGroupPlacesByIndexAndOrder) {
  ASSERT_EQ(Run("InsertChildGroup", NoteData(1)).type, CommandResponse::SUCCESS);
  ASSERT_EQ(Run("InsertChildGroup", With(NoteData(2), R"("index":-1,"order":5)")).type, CommandResponse::SUCCESS);
  // An index without an order: order number 0, so first in the global order.
  ASSERT_EQ(Run("InsertChildGroup", With(NoteData(3), R"("index":1)")).type, CommandResponse::SUCCESS);
  EXPECT_EQ(Pitches(), (std::vector<double>{1, 3, 2}));
  EXPECT_EQ(sequence->GetChildIndex(*sequence->GetAllChildren()[1]), 1);
  EXPECT_EQ(tree.TakeOutgoing().size(), 3u);
}

TEST_F(CommandsFixture, InsertChildGroupRefusalsAreAnswered) {
  LogCapture log;
  ErrorHookRecorder hook;
  // Refused by InsertChild itself: answered, not reported as success.
  const CommandResponse beyond = Run("InsertChildGroup", With(NoteData(1), R"("index":4)"));
  EXPECT_EQ(beyond.type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(beyond.error, "The child group could not be inserted at index 4");
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "You can only insert a child group inside the list of child groups."));
  EXPECT_EQ(Run("InsertChildGroup", With(NoteData(1), R"("index":-2)")).type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(Run("InsertChildGroup", "{}").error, "No valid 'data' parameter in command");
  EXPECT_EQ(Run("InsertChildGroup", R"({"data":"{\"grid\":{}}"})").type, CommandResponse::SUCCESS);
  EXPECT_EQ(Run("InsertChildGroup", R"({"data":"{\"grid\":{}}"})").error, "Child group not allowed");
  auto loose = factory.Create("sequence");
  EXPECT_EQ(loose->ProcessCommand(DataCommand("InsertChildGroup", loose->GetId(), ""), caller).error,
            "This DataGroup does not have a data group serializer/data group factory set");
  EXPECT_TRUE(sequence->GetChildren("note").empty());
}

// A group text given as "data", with the text's quotes escaped.
std::string DataOf(const std::string& text) {
  std::string escaped;
  for (const char c : text) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  return R"({"data":")" + escaped + R"("})";
}

TEST_F(CommandsFixture, InsertChildGroupRefusesIdentifiersTakenOrRepeated) {
  ASSERT_EQ(Run("InsertChildGroup", NoteData(1)).type, CommandResponse::SUCCESS);
  DataGroup* live = sequence->GetChild("note", 0);
  const std::string liveId = std::to_string(live->GetId());
  const std::string batchId = std::to_string(sequence->batch->GetId());
  const std::string unused = std::to_string(Note().GetId() + 1000);
  tree.TakeOutgoing();
  struct Case {
    const char* text;
    DataGroup* target;
    std::string error;
  };
  DataGroup* application = sequence->GetParent();
  const std::vector<Case> cases{
      {R"({"note":{"Pitch":2,"ids":{"this":ID}}})", sequence,
       "The identifier " + liveId + " of the incoming `note` is already held by `note`"},
      {R"({"note":{"Pitch":2,"ids":{"Pitch":ID}}})", sequence,
       "The identifier " + batchId + " of the incoming `Pitch` is already held by `NotesBatchCount`"},
      {R"({"sequence":{"note":{"ids":{"this":ID}}}})", application,
       "The identifier " + liveId + " of the incoming `note` is already held by `note`"},
      {R"({"note":{"Pitch":2,"ids":{"this":ID,"Pitch":ID}}})", sequence,
       "The identifier " + unused + " is held by more than one incoming node"}};
  const std::vector<std::string> ids{liveId, batchId, liveId, unused};
  ErrorHookRecorder hook;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    std::string text = cases[i].text;
    for (auto at = text.find("ID"); at != std::string::npos; at = text.find("ID")) text.replace(at, 2, ids[i]);
    const CommandResponse response = Run("InsertChildGroup", DataOf(text), cases[i].target);
    EXPECT_EQ(response.type, CommandResponse::INVALID_COMMAND);
    EXPECT_EQ(response.error, cases[i].error);
    // Nothing changed.
    EXPECT_EQ(sequence->GetAllChildren(), std::vector<DataGroup*>{live});
    EXPECT_EQ(application->GetAllChildren(), std::vector<DataGroup*>{sequence});
    EXPECT_EQ(tree.registry.Find(live->GetId()), live);
    EXPECT_TRUE(tree.TakeOutgoing().empty());
  }
  EXPECT_EQ(actions.GetHistorySize(), 1u);  // the first insertion only
}

TEST_F(CommandsFixture, DidRequestAllDataReusesTheReplacedIdentifiersOnly) {
  Run("InsertChildGroup", NoteData(1));
  Run("InsertChildGroup", NoteData(2));
  const std::vector<DataGroup*> before = sequence->GetAllChildren();
  // The group's own content, identifiers and all, taken back: the replaced notes free theirs.
  DataCommand own("DidRequestAllData", sequence->GetId(), "sequence");
  own.AddGroupParameter("data", *sequence, serializer);
  EXPECT_EQ(sequence->ProcessCommand(own, caller).type, CommandResponse::SUCCESS);
  const std::vector<DataGroup*> after = sequence->GetAllChildren();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(Pitches(), (std::vector<double>{1, 2}));
  for (DataGroup* note : after) EXPECT_EQ(tree.registry.Find(note->GetId()), note);

  // An identifier held outside the replaced notes refuses the answer, which changes nothing.
  LogCapture log;
  ErrorHookRecorder hook;
  const std::string batchId = std::to_string(sequence->batch->GetId());
  const CommandResponse refused =
      Run("DidRequestAllData", DataOf(R"({"sequence":{"note":{"Pitch":3,"ids":{"this":)" + batchId + "}}}}"));
  EXPECT_EQ(refused.type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(refused.error, "The requested data holds identifiers that live nodes hold");
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "The identifier " + batchId + " of the incoming `note` is already held by `NotesBatchCount`"));
  EXPECT_EQ(sequence->GetAllChildren(), after);
  EXPECT_EQ(Pitches(), (std::vector<double>{1, 2}));
}

TEST_F(CommandsFixture, RemoveChildGroupByEndpointIndexOrId) {
  for (double pitch : {1.0, 2.0, 3.0, 4.0}) Run("InsertChildGroup", NoteData(pitch));
  const std::string lastId = std::to_string(sequence->GetChild("note", 3)->GetId());
  const std::string firstId = std::to_string(sequence->GetChild("note", 0)->GetId());
  EXPECT_EQ(Run("RemoveChildGroup", R"({"endpoint":"note[1]","id":)" + firstId + "}").type, CommandResponse::SUCCESS);
  EXPECT_EQ(Pitches(), (std::vector<double>{1, 3, 4}));
  EXPECT_EQ(Run("RemoveChildGroup", R"({"index":1,"type":"note"})").type, CommandResponse::SUCCESS);
  EXPECT_EQ(Run("RemoveChildGroup", R"({"id":)" + lastId + "}").type, CommandResponse::SUCCESS);
  EXPECT_EQ(Pitches(), std::vector<double>{1});

  ErrorHookRecorder hook;
  EXPECT_EQ(Run("RemoveChildGroup", R"({"endpoint":"sequence.note"})").error, "Invalid child group endpoint to remove!");
  EXPECT_EQ(Run("RemoveChildGroup", R"({"index":0})").error, "No child with provided type and index");
  EXPECT_EQ(Run("RemoveChildGroup", R"({"id":-5})").error, "Invalid child group ID to remove! (-5)");
  EXPECT_EQ(Run("RemoveChildGroup", R"({"id":"x"})").error,
            "No valid 'endpoint', 'index', or 'id' parameter in command!");
  EXPECT_EQ(hook.Calls(), 4);
}

TEST_F(CommandsFixture, RemovalIsUndoneAtItsIndexWithItsIdentifiers) {
  for (double pitch : {1.0, 2.0, 3.0}) Run("InsertChildGroup", NoteData(pitch));
  DataGroup* middle = sequence->GetChild("note", 1);
  const std::int32_t middleId = middle->GetId();
  sequence->RemoveChild(middle, nullptr);
  actions.Undo();
  EXPECT_EQ(Pitches(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(sequence->GetChild("note", 1)->GetId(), middleId);
  EXPECT_EQ(tree.registry.Find(middleId), sequence->GetChild("note", 1));
  actions.Redo();
  EXPECT_EQ(Pitches(), (std::vector<double>{1, 3}));
}

TEST_F(CommandsFixture, RequestAllDataSendsTheGroupAndTheAnswerReplacesContent) {
  Run("InsertChildGroup", NoteData(5));
  tree.TakeOutgoing();
  EXPECT_EQ(Run("RequestAllData", "{}").type, CommandResponse::SUCCESS);
  const auto sent = tree.TakeOutgoing();
  ASSERT_EQ(sent.size(), 1u);
  const DataCommand answer(sent[0]);
  EXPECT_EQ(answer.GetName(), "DidRequestAllData");

  // A second tree receives the answer and takes the content over.
  auto mirror = factory.Create("sequence");
  mirror->SetSerializer(&serializer);
  mirror->SetFactory(&factory);
  DataCommand forwarded("DidRequestAllData", mirror->GetId(), "sequence");
  std::string data;
  ASSERT_TRUE(answer.GetParameter("data", data));
  forwarded.AddParameter("data", data);
  EXPECT_EQ(mirror->ProcessCommand(forwarded, caller).type, CommandResponse::SUCCESS);
  ASSERT_EQ(mirror->GetChildren("note").size(), 1u);
  EXPECT_EQ(static_cast<Note*>(mirror->GetChild("note", 0))->pitch->Get(), 5.0);

  // Content that cannot be applied is not answered as success.
  ErrorHookRecorder hook;
  DataCommand wrongType("DidRequestAllData", mirror->GetId(), "sequence");
  wrongType.AddParameter("data", std::string(R"({"note":{}})"));
  EXPECT_EQ(mirror->ProcessCommand(wrongType, caller).type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(mirror->ProcessCommand(DataCommand("DidRequestAllData", mirror->GetId(), ""), caller).type,
            CommandResponse::INVALID_COMMAND);

  // Outside a registry that wants change messages, a request cannot be answered.
  LogCapture log;
  const CommandResponse refused = mirror->ProcessCommand(DataCommand("RequestAllData", mirror->GetId(), ""), caller);
  EXPECT_EQ(refused.type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(refused.error,
            "Can't send a data change without a central data registry!  We shouldn't even be able to get into this "
            "situation. In: `sequence`");
  EXPECT_EQ(log.Messages(channel::Data, Severity::Error).size(), 1u);
}

TEST_F(CommandsFixture, ReplaceContentCopiesSameTypeValuesExactlyAndRepointsIds) {
  Run("InsertChildGroup", NoteData(1));
  Sequence source;
  source.owner->Set(Id(source.GetId()), nullptr);
  auto note = std::make_unique<Note>();
  note->pitch->Set(0.1 + 0.2, nullptr);
  note->tags->Set({"a,b", "c"}, nullptr);
  source.AddChild(std::move(note));
  ASSERT_TRUE(sequence->ReplaceContent(source, nullptr));
  EXPECT_EQ(sequence->owner->Get(), Id(sequence->GetId()));
  ASSERT_EQ(sequence->GetChildren("note").size(), 1u);
  auto* taken = static_cast<Note*>(sequence->GetChild("note", 0));
  EXPECT_EQ(taken->pitch->Get(), 0.1 + 0.2);
  EXPECT_EQ(taken->tags->Get(), (std::vector<std::string>{"a,b", "c"}));
  EXPECT_EQ(tree.registry.Find(taken->GetId()), taken);
  EXPECT_TRUE(source.GetAllChildren().empty());

  LogCapture log;
  ErrorHookRecorder hook;
  Note stranger;
  EXPECT_FALSE(sequence->ReplaceContent(stranger, nullptr));
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "These groups are not the same type!  Can't replace: `sequence` with: `note`"));
  auto sparse = testing::MakeGroup("sequence");
  sparse->RegisterValue(std::make_unique<DataValue<int>>("Extra", 1, "", false, false));
  EXPECT_TRUE(sequence->ReplaceContent(*sparse, nullptr));
  EXPECT_EQ(log.Messages(channel::Data, Severity::Error).back(),
            "Not all data values were changed!  You have a mismatched number of values for some reason! In: "
            "`sequence`");
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Could not find data value of the given type: Extra"));
}

TEST_F(CommandsFixture, DeepCopyRepointsIdsInsideTheCopiedTree) {
  Sequence source;
  auto* first = static_cast<Note*>(source.AddChild(std::make_unique<Note>()));
  auto* second = static_cast<Note*>(source.AddChild(std::make_unique<Note>()));
  second->tied->Set(Id(first->GetId()), nullptr);
  source.owner->Set(Id(sequence->GetId()), nullptr);  // outside the copied tree
  int preCopies = 0;
  Handle handle = first->AddPreCopyCallback([&] { ++preCopies; }, nullptr);
  const auto copy = DataGroup::DeepCopy(source, factory);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(preCopies, 1);
  auto* copiedFirst = static_cast<Note*>(copy->GetChild("note", 0));
  auto* copiedSecond = static_cast<Note*>(copy->GetChild("note", 1));
  EXPECT_NE(copiedFirst->GetId(), first->GetId());
  EXPECT_EQ(copiedSecond->tied->Get(), Id(copiedFirst->GetId()));
  EXPECT_EQ(static_cast<Sequence*>(copy.get())->owner->Get(), Id(sequence->GetId()));
  EXPECT_EQ(copy->GetRegistry(), nullptr);
  EXPECT_EQ(copy->GetSerializer(), nullptr);
}

TEST_F(CommandsFixture, RemovalsRunInsideBatches) {
  Run("InsertChildGroup", NoteData(1));
  Run("InsertChildGroup", NoteData(2));
  std::vector<int> counts;
  Handle handle = sequence->batch->GetTypedCallbacks().Add(
      [&](const BatchCount& count) { counts.push_back(count.value); }, nullptr);
  sequence->RemoveAllChildren(nullptr);
  EXPECT_EQ(counts, (std::vector<int>{1, 0}));
  {
    BatchCountGuard guard(*sequence->batch);
    sequence->batch->Set(BatchCount(sequence->batch->Get().value + 1), nullptr, false, false);
  }
  EXPECT_EQ(sequence->batch->Get().value, 0);
  // A removed group's counters rise and stay raised.
  auto removed = std::make_unique<Sequence>();
  DataValue<BatchCount>* counter = removed->batch;
  std::vector<int> seen;
  Handle removedHandle = counter->GetTypedCallbacks().Add([&](const BatchCount& count) { seen.push_back(count.value); },
                                                          nullptr);
  auto parent = testing::MakeGroup("holder");
  DataGroup* held = parent->AddChild(std::move(removed));
  removedHandle.reset();  // the group dies with its removal
  seen.clear();
  Handle heldHandle = counter->GetTypedCallbacks().Add([&](const BatchCount& count) { seen.push_back(count.value); },
                                                       nullptr);
  Handle gone = parent->AddChildAboutToBeRemovedCallback([&](DataGroup&, unsigned) { heldHandle.reset(); }, nullptr);
  parent->RemoveChild(held, nullptr);
  EXPECT_EQ(seen, std::vector<int>{1});
}

}  // namespace
}  // namespace velmor::data

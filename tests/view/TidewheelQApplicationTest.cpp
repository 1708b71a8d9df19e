#include "view/TidewheelQApplication.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include "support/ScopedEnvironment.h"

namespace velmor::tidewheel::view {
namespace {

// Records the events it receives and answers each with a set result.
class Receiver : public QObject {
 public:
  bool event(QEvent* event) override {
    received = event;
    receivedType = event->type();
    return answer;
  }

  QEvent* received = nullptr;
  QEvent::Type receivedType = QEvent::None;
  bool answer = false;
};

TEST(TidewheelQApplicationTest, EveryEventReachesItsReceiverUnchangedWithTheReceiversAnswer) {
  const testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char program[] = "velmor-duvire";
  char* argv[] = {program, nullptr};
  TidewheelQApplication application(argc, argv);
  Receiver receiver;
  const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  for (const bool answer : {true, false}) {
    QEvent event(type);
    receiver.answer = answer;
    EXPECT_EQ(QCoreApplication::sendEvent(&receiver, &event), answer);
    EXPECT_EQ(receiver.received, &event);
    EXPECT_EQ(receiver.receivedType, type);
  }
}

}  // namespace
}  // namespace velmor::tidewheel::view

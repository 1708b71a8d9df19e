#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "velmor/ObserverList.h"

namespace velmor {
namespace {

struct Executee {
  std::string name;
  std::function<void()> onCall;
};

class ObserverListTest : public ::testing::Test {
 protected:
  std::vector<std::string> Pass() {
    std::vector<std::string> called;
    list.Dispatch([&](Executee& e) {
      called.push_back(e.name);
      if (e.onCall) e.onCall();
    });
    return called;
  }

  ObserverList<Executee> list;
  Executee a{"A", {}}, b{"B", {}}, c{"C", {}}, d{"D", {}};
};

TEST_F(ObserverListTest, CallsInReverseOrderOfRegistrationOncePerPass) {
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  list.Add(&c);
  EXPECT_EQ(Pass(), (std::vector<std::string>{"C", "B", "A"}));
  list.Remove(&d);
  list.Remove(&b);
  list.Remove(&b);
  EXPECT_EQ(list.Registered(), (std::vector<Executee*>{&a, &c}));
}

TEST_F(ObserverListTest, RemovalDuringAPassSkipsAndAdditionWaitsForTheNext) {
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  c.onCall = [&] {
    list.Remove(&b);
    list.Add(&d);
  };
  EXPECT_EQ(Pass(), (std::vector<std::string>{"C", "A"}));
  c.onCall = {};
  EXPECT_EQ(Pass(), (std::vector<std::string>{"D", "C", "A"}));
}

}  // namespace
}  // namespace velmor

// Test programs that need a real X server start their own, so that they can run in parallel and
// beside the Wine tests' displays. Each test gets a fresh server: no grab, held key, lock state
// or late event of the test before it can reach it, however the program is run.
#include <gtest/gtest.h>

#include "tests/gtk/XTestDisplay.h"

namespace {

// Called before the test's fixture is made and after it is gone.
class VirtualDisplayPerTest : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override { km::gtk::test::startVirtualDisplay(); }
    void OnTestEnd(const testing::TestInfo&) override { km::gtk::test::stopVirtualDisplay(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new VirtualDisplayPerTest);
    return RUN_ALL_TESTS();
}

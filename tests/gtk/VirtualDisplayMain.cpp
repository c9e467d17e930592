// Test programs that need a real X server start their own, so that they can run in parallel and
// beside the Wine tests' displays.
#include <gtest/gtest.h>

#include "tests/gtk/XTestDisplay.h"

namespace {

class VirtualDisplay : public testing::Environment {
  public:
    void SetUp() override { km::gtk::test::startVirtualDisplay(); }
    void TearDown() override { km::gtk::test::stopVirtualDisplay(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new VirtualDisplay);
    return RUN_ALL_TESTS();
}

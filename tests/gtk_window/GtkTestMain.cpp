#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "tests/gtk_window/GtkTestSupport.h"

int main(int argc, char** argv) {
    // Software drawing and one web process: the tests run on a virtual display without a GPU.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("GDK_BACKEND", "x11", 1);
    testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "no X display: run the GTK tests through tools/with-display.sh\n");
        return 1;
    }
    km::gtk::testing::mapHighFunctionKeys();
    return RUN_ALL_TESTS();
}

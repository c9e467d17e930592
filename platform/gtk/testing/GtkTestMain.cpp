#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/gtk/testing/GtkTestSupport.h"

int main(int argc, char** argv) {
    setenv("GDK_BACKEND", "x11", 1);
    testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "no X display: run the GTK tests through tools/with-display.sh\n");
        return 1;
    }
    km::gtk::testing::mapHighFunctionKeys();
    return RUN_ALL_TESTS();
}

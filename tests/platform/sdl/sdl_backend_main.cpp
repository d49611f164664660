// The back-end tests run the window code on SDL's dummy drivers, whatever display there is.
#include <gtest/gtest.h>

#include "tests/fixtures/sdl_test_window.h"

int main(int argc, char** argv) {
    bp::sdl::testing::useDummyDrivers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

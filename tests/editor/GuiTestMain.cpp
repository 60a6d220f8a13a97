#include "Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The GUI suites run under the editor's own application object, without a display or a sound
// card unless the environment names one (test discovery runs without the test environment).
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

#include "Application.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

// The GUI suites run under the editor's own application object, without a display or a sound
// card unless the environment names one (test discovery runs without the test environment).
// Recovery copies and settings go to a folder of the test program's own, never the user's.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The window's MIDI input looks for a JACK server: never a user's, never one that is there.
    setenv("JACK_DEFAULT_SERVER", "qmv-tests-no-server", 0);
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    setenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

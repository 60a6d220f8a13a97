#include "Application.h"
#include "Translations.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The GUI suites run under the editor's own application object, without a display or a sound
// card unless the environment names one (test discovery runs without the test environment).
// Recovery copies and settings go to a folder of the test program's own, never the user's.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The texts as written, whatever language the developer's desktop speaks; a test of a
    // translation installs it itself.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    // The window's MIDI input looks for a JACK server: never a user's, never one that is there.
    setenv("JACK_DEFAULT_SERVER", "qmv-tests-no-server", 0);
    const QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    setenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    // QMV_TEST_LANGUAGE=de: the suite runs in that language, as a desktop in it would show it.
    if (const char* language = std::getenv("QMV_TEST_LANGUAGE");
        language != nullptr && !InstallTranslations(QLocale(QString::fromLatin1(language)))) {
        std::fprintf(stderr, "no translation for %s\n", language);
        return 1;
    }
    return RUN_ALL_TESTS();
}

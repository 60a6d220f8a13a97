#pragma once
// A short notice that tells the user, without stopping anything, when the editor has no sound
// ("No sound output": no real device, a lost one, or a sound server that does not answer) and
// when it has sound again ("Sound is back", which goes after a few seconds). It asks the sound
// output on a timer of the window's thread, so it never waits and never hears from the audio
// thread. Each change is shown once; nothing shows while sound works, nor before the first play.

#include "SoundOutput.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <functional>

class SoundNotice : public QLabel {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(SoundNotice)

  public:
    using Source = std::function<platform::SoundAvailability()>;

    static constexpr int CheckIntervalMs = 250;
    static constexpr int BackShownMs = 3000;

    // Watches the process's sound output.
    explicit SoundNotice(QWidget* parent = nullptr);
    // Watches source instead, for tests.
    SoundNotice(Source source, QWidget* parent);

    // Looks at the output once, as the timer does.
    void Check();

  private:
    Source FSource;
    platform::SoundAvailability FShown = platform::SoundAvailability::Untried;
    QTimer FCheck;
    QTimer FHideBack;
};

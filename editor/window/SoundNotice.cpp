/*
 * Polls the sound output and shows a label only when sound is lost or returns after a loss; a
 * first result that is not Silent is just remembered.
 */
#include "SoundNotice.h"

#include "Accessibility.h"

SoundNotice::SoundNotice(QWidget* parent) : SoundNotice(platform::GetSoundAvailability, parent) {}

SoundNotice::SoundNotice(Source source, QWidget* parent)
    : QLabel(parent), FSource(std::move(source)) {
    setVisible(false);
    FCheck.setInterval(CheckIntervalMs);
    QObject::connect(&FCheck, &QTimer::timeout, this, [this] { Check(); });
    FCheck.start();
    FHideBack.setSingleShot(true);
    FHideBack.setInterval(BackShownMs);
    QObject::connect(&FHideBack, &QTimer::timeout, this, [this] { setVisible(false); });
}

void SoundNotice::Check() {
    using platform::SoundAvailability;
    const SoundAvailability now = FSource();
    if (now == SoundAvailability::Untried || now == FShown) {
        return;
    }
    const SoundAvailability before = FShown;
    FShown = now;
    if (now == SoundAvailability::Silent) {
        // Sound lost again within the 3000 ms that "Sound is back" stays up would otherwise have
        // its new notice hidden by the timer still running.
        FHideBack.stop();
        setText(tr("No sound output"));
        setVisible(true);
        AnnounceNotice(this);
    } else if (before == SoundAvailability::Silent) {
        setText(tr("Sound is back"));
        setVisible(true);
        AnnounceNotice(this);
        FHideBack.start();
    }
}

/*
 * Builds the note's tone from the sound, then plays it.
 */
#include "TrackSoundLayout.h"

#include "ToneGenLayout.h"
#include "ApplyTone.h"

void PlayNote(TToneGen& toneGen, const TrackSound& sound, std::uint8_t note, std::int16_t ms) {
    PlayTone(toneGen, NoteTone(sound, note, ms));
}

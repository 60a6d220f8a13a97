#pragma once
// Turns raw MIDI bytes into the channel messages the editor acts on (notes and controllers), as a
// receiver on a MIDI cable does: running status, real-time bytes between the bytes of a message,
// system-exclusive blocks and system common messages skipped. Whatever the bytes, it never reads
// past them and only hands over complete messages with numbers in MIDI's range; a message cut
// short is dropped. A lost byte may turn what follows into another message, as it would on a
// cable, but never into one out of range.

#include "MidiEvent.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace midi {

class TMidiParser {
  public:
    using TSink = std::function<void(const TMidiEvent&)>;

    // Feeds count bytes; sink hears each complete note or controller message among them.
    void Feed(const std::uint8_t* bytes, std::size_t count, std::int64_t receivedNs,
              const TSink& sink);
    // The end of one packet (a JACK event): a message still incomplete there is dropped; the
    // running status stays.
    void EndPacket() {
        FHave = 0;
        FSkip = 0;
    }

  private:
    // The status of the message being read (0x80..0xEF), or 0 while none applies.
    std::uint8_t FStatus = 0;
    bool FInSysEx = false;
    // A system common message's data bytes still to skip.
    int FSkip = 0;
    std::uint8_t FData[2] = {0, 0};
    int FHave = 0;
};

} // namespace midi

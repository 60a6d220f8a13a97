#include "MidiParser.h"

#include <chrono>

namespace midi {

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// The data bytes a channel message of status carries.
int DataBytes(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The data bytes of a system common message (0xF1..0xF7).
int CommonDataBytes(std::uint8_t status) {
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

} // namespace

void TMidiParser::Feed(const std::uint8_t* bytes, std::size_t count, std::int64_t receivedNs,
                       const TSink& sink) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t byte = bytes[k];
        if (byte >= 0xF8) {
            continue; // real-time bytes may come anywhere and change nothing
        }
        if (byte & 0x80) {
            FHave = 0;
            FInSysEx = byte == 0xF0;
            if (byte >= 0xF0) {
                // System messages end the running status.
                FStatus = 0;
                FSkip = FInSysEx ? 0 : CommonDataBytes(byte);
            } else {
                FStatus = byte;
                FSkip = 0;
            }
            continue;
        }
        if (FInSysEx) {
            continue;
        }
        if (FSkip > 0) {
            --FSkip;
            continue;
        }
        if (FStatus == 0) {
            continue; // data without a status: nothing to run on
        }
        FData[FHave++] = byte;
        if (FHave < DataBytes(FStatus)) {
            continue;
        }
        FHave = 0;
        const int kind = FStatus & 0xF0;
        TMidiEvent event;
        event.Channel = FStatus & 0x0F;
        event.Number = FData[0];
        event.Value = FData[1];
        event.ReceivedNs = receivedNs;
        if (kind == 0x90 && event.Value > 0) {
            event.Kind = TEventKind::NoteOn;
        } else if (kind == 0x80 || kind == 0x90) {
            event.Kind = TEventKind::NoteOff;
        } else if (kind == 0xB0) {
            event.Kind = TEventKind::Control;
        } else {
            continue; // aftertouch, program, pitch bend: nothing the editor uses
        }
        if (sink) {
            sink(event);
        }
    }
}

} // namespace midi

#pragma once
// What the two ways of taking MIDI in (the ALSA sequencer and JACK) have in common: a client of
// the MIDI system with one input port, the other programs' sources it can list by name, and the
// connections from the chosen ones to its port.

#include "MidiEvent.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace midi {

class TMidiBackend {
  public:
    // Hears each message, on the backend's own thread.
    using TSink = std::function<void(const TMidiEvent&)>;
    // Hears, on the backend's own thread, that sources came or went or the system went away.
    using TNotify = std::function<void()>;

    TMidiBackend(TSink sink, TNotify changed)
        : FSink(std::move(sink)), FChanged(std::move(changed)) {}
    virtual ~TMidiBackend() = default;
    TMidiBackend(const TMidiBackend&) = delete;
    TMidiBackend& operator=(const TMidiBackend&) = delete;

    // Opens the client clientName with its input port portName; false when the MIDI system is
    // not there. Never starts a server.
    virtual bool Open(const std::string& clientName, const std::string& portName) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The system went away while the client was open: Close, then Open again later.
    virtual bool Lost() const = 0;
    // The names ("client:port") of the other clients' MIDI sources, the system's pass-through
    // ports ("Midi Through") left out.
    virtual std::vector<std::string> Sources() = 0;
    // Connects every source named in wanted to the input port and ends every other connection to
    // it.
    virtual void Connect(const std::vector<std::string>& wanted) = 0;

  protected:
    TSink FSink;
    TNotify FChanged;
};

// Whether a source is one of the MIDI system's pass-through ports, never offered.
bool IsMidiThrough(const std::string& name);

} // namespace midi

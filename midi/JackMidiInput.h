#pragma once
// MIDI input as a JACK client: a MIDI input port that any JACK MIDI source (or a bridge from the
// ALSA sequencer) can be connected to. The client never starts a JACK server (JackNoStartServer),
// and libjack's messages about a server that is not running stay off standard error.
//
// Messages are read in JACK's process thread and handed to the sink there; port registrations and
// the server's shutdown notify from JACK's notification thread.

#include "MidiBackend.h"
#include "MidiParser.h"

#include <jack/jack.h>

#include <atomic>

namespace midi {

class TJackMidiInput : public TMidiBackend {
  public:
    using TMidiBackend::TMidiBackend;
    ~TJackMidiInput() override;

    bool Open(const std::string& clientName, const std::string& portName) override;
    void Close() override;
    bool IsOpen() const override { return FClient != nullptr; }
    bool Lost() const override { return FLost.load(); }
    std::vector<std::string> Sources() override;
    void Connect(const std::vector<std::string>& wanted) override;

  private:
    static int Process(jack_nframes_t frames, void* self);
    static void PortRegistered(jack_port_id_t port, int registered, void* self);
    static void ShutDown(jack_status_t code, const char* reason, void* self);

    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    std::atomic<bool> FLost{false};
    // The process thread's own.
    TMidiParser FParser;
};

} // namespace midi

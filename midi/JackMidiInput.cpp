/*
 * Takes MIDI in as a JACK client. Open registers the port and the callbacks and then activates the
 * client; from then on JACK calls Process each cycle, which feeds the raw bytes to FParser and so
 * to the sink, while PortRegistered and ShutDown report through FChanged. Once ShutDown has set
 * FLost, Sources and Connect do nothing until the client is opened again.
 */
#include "JackMidiInput.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace midi {

namespace {

// libjack tells standard error, at every attempt, that no server is running; the editor tries
// every second and says nothing of a JACK that is not there.
void Quiet(const char*) {}

// The two functions are set for the whole process, so once is enough for every input. It has to
// come before jack_client_open, which would otherwise print.
void SilenceLibjack() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
    });
}

// Frees what libjack hands out with jack_free.
struct TJackNames {
    // May be null: libjack gives null rather than an empty list, so the loops below test the array
    // before its first entry.
    const char** Names;
    ~TJackNames() {
        if (Names != nullptr) {
            jack_free(static_cast<void*>(Names));
        }
    }
};

} // namespace

TJackMidiInput::~TJackMidiInput() {
    Close();
}

bool TJackMidiInput::Open(const std::string& clientName, const std::string& portName) {
    Close();
    SilenceLibjack();
    FLost = false;
    jack_status_t status{};
    FClient = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (FClient == nullptr) {
        return false;
    }
    FPort =
        jack_port_register(FClient, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // The callbacks are set before jack_activate, since JACK does not take them on an active
    // client.
    if (FPort == nullptr || jack_set_process_callback(FClient, Process, this) != 0 ||
        jack_set_port_registration_callback(FClient, PortRegistered, this) != 0) {
        Close();
        return false;
    }
    jack_on_info_shutdown(FClient, ShutDown, this);
    if (jack_activate(FClient) != 0) {
        Close();
        return false;
    }
    return true;
}

void TJackMidiInput::Close() {
    if (FClient == nullptr) {
        return;
    }
    // Closing deactivates first: no process cycle runs once it has returned, also when the
    // server has gone.
    jack_client_close(FClient);
    FClient = nullptr;
    FPort = nullptr;
    // Drops what the parser holds from the old client. Only after the close, because Process uses
    // the parser without a lock.
    FParser = {};
}

int TJackMidiInput::Process(jack_nframes_t frames, void* self) {
    auto& input = *static_cast<TJackMidiInput*>(self);
    void* buffer = jack_port_get_buffer(input.FPort, frames);
    // One time for the whole cycle: its events all get the same ReceivedNs, whatever their frame
    // offsets.
    const std::int64_t now = SteadyNowNs();
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t k = 0; k < count; ++k) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, k) != 0) {
            continue;
        }
        input.FParser.Feed(event.buffer, event.size, now, input.FSink);
        // JACK hands over each event as a complete message, so the packet ends with it.
        input.FParser.EndPacket();
    }
    return 0;
}

void TJackMidiInput::PortRegistered(jack_port_id_t, int, void* self) {
    auto& input = *static_cast<TJackMidiInput*>(self);
    if (input.FChanged) {
        input.FChanged();
    }
}

void TJackMidiInput::ShutDown(jack_status_t, const char*, void* self) {
    auto& input = *static_cast<TJackMidiInput*>(self);
    // Set before the notification, so that a refresh it causes already sees the loss.
    input.FLost = true;
    if (input.FChanged) {
        input.FChanged();
    }
}

std::vector<std::string> TJackMidiInput::Sources() {
    std::vector<std::string> sources;
    if (FClient == nullptr || FLost) {
        return sources;
    }
    const TJackNames ports{
        jack_get_ports(FClient, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)};
    for (const char** name = ports.Names; name != nullptr && *name != nullptr; ++name) {
        jack_port_t* port = jack_port_by_name(FClient, *name);
        // A port may go between the listing and this lookup, which then gives null.
        if (port == nullptr || jack_port_is_mine(FClient, port) || IsMidiThrough(*name)) {
            continue;
        }
        sources.emplace_back(*name);
    }
    return sources;
}

void TJackMidiInput::Connect(const std::vector<std::string>& wanted) {
    if (FClient == nullptr || FLost) {
        return;
    }
    const char* ours = jack_port_name(FPort);
    const TJackNames connected{jack_port_get_connections(FPort)};
    for (const char** name = connected.Names; name != nullptr && *name != nullptr; ++name) {
        if (std::find(wanted.begin(), wanted.end(), *name) == wanted.end()) {
            jack_disconnect(FClient, *name, ours);
        }
    }
    // Connections that are already there are left alone, so a repeated call with the same names
    // changes nothing.
    for (const std::string& source : wanted) {
        if (!jack_port_connected_to(FPort, source.c_str())) {
            jack_connect(FClient, source.c_str(), ours);
        }
    }
}

} // namespace midi

/*
 * Takes MIDI in as an ALSA sequencer client and turns the sequencer's events into TMidiEvent for
 * the sink. Open makes the client, its port and a wake pipe, and then starts the thread; Run waits
 * on the pipe and the sequencer together, and ReadEvents drains what has come. Close joins the
 * thread before it frees what the thread uses. Sources and Connect run on the caller's thread, and
 * both go by a list that ListSources builds afresh.
 */
#include "AlsaMidiInput.h"

#include <alsa/asoundlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace midi {

namespace {

// A sequencer address and its name, "client:port".
struct TSource {
    snd_seq_addr_t Address;
    std::string Name;
};

// Walks the clients and, within each, its ports. self is the client to leave out, so that the
// input is not offered its own port. Sources and Connect both take names from here, so a name
// given out by one is found again by the other.
std::vector<TSource> ListSources(snd_seq_t* seq, int self) {
    std::vector<TSource> sources;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_malloc(&client);
    snd_seq_port_info_malloc(&port);
    // -1 puts the walk before the first client; each query moves the info on to the next one and
    // fails after the last. The port walk below starts over in the same way for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // Client 0 is the sequencer itself (its timer and announcements).
        if (id == self || id == SND_SEQ_CLIENT_SYSTEM) {
            continue;
        }
        const std::string clientName = snd_seq_client_info_get_name(client);
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Both bits are needed: one lets events be read from the port, the other lets a client
            // subscribe to it.
            const unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) {
                continue;
            }
            std::string name = clientName + ":" + snd_seq_port_info_get_name(port);
            if (IsMidiThrough(name)) {
                continue;
            }
            // The address is copied out, because the next query overwrites the port info.
            sources.push_back({*snd_seq_port_info_get_addr(port), std::move(name)});
        }
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
    return sources;
}

} // namespace

TAlsaMidiInput::~TAlsaMidiInput() {
    Close();
}

bool TAlsaMidiInput::Open(const std::string& clientName, const std::string& portName) {
    Close();
    FLost = false;
    if (access(DevicePath, R_OK | W_OK) != 0) {
        return false;
    }
    // Non-blocking, so that ReadEvents gets -EAGAIN from an empty queue and goes back to the poll,
    // where the wake pipe is heard too.
    if (snd_seq_open(&FSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        FSeq = nullptr;
        return false;
    }
    snd_seq_set_client_name(FSeq, clientName.c_str());
    FClientId = snd_seq_client_id(FSeq);
    FPortId = snd_seq_create_simple_port(
        FSeq, portName.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // Close can undo a half-made client: pipe ends still at -1 are passed over, and a thread not
    // yet started is not joined.
    if (FClientId < 0 || FPortId < 0 || pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Close();
        return false;
    }
    // The sequencer announces clients and ports that start and end.
    snd_seq_connect_from(FSeq, FPortId, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    // Started last, because Run uses FSeq and FWake without a lock.
    FThread = std::thread([this] { Run(); });
    return true;
}

void TAlsaMidiInput::Close() {
    // The byte stays in the pipe unread, so a thread busy in ReadEvents still finds it at its next
    // poll. Close must not be called from the sink or from FChanged when the thread runs them: it
    // would join itself.
    if (FThread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(FWake[1], &stop, 1);
        FThread.join();
    }
    for (int& fd : FWake) {
        if (fd >= 0) {
            close(fd);
        }
        // Back to -1, so that a second Close does not close a number the system has since given to
        // another file.
        fd = -1;
    }
    if (FSeq != nullptr) {
        snd_seq_close(FSeq);
    }
    FSeq = nullptr;
    FClientId = FPortId = -1;
}

void TAlsaMidiInput::Run() {
    const int count = snd_seq_poll_descriptors_count(FSeq, POLLIN);
    // Slot 0 is the wake pipe and the sequencer's descriptors follow: with a count of 1 the vector
    // has 2 entries.
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)) + 1);
    fds[0] = {FWake[0], POLLIN, 0};
    snd_seq_poll_descriptors(FSeq, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    for (;;) {
        // A signal may interrupt the wait; the turn then goes on, and with nothing queued
        // ReadEvents just returns true.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents != 0) {
            // Ended by Close: FLost stays false and nobody is notified.
            return;
        }
        if (!ReadEvents()) {
            break;
        }
    }
    // Set before the notification, so that a listener that asks Lost() in answer already gets
    // true.
    FLost = true;
    if (FChanged) {
        FChanged();
    }
}

bool TAlsaMidiInput::ReadEvents() {
    for (;;) {
        snd_seq_event_t* event = nullptr;
        const int result = snd_seq_event_input(FSeq, &event);
        if (result == -EAGAIN) {
            return true;
        }
        if (result == -ENOSPC) {
            continue; // the input queue overran: events were lost, the next ones count
        }
        if (result < 0 || event == nullptr) {
            // An interrupted read counts as still working and Run polls again; other errors end
            // the thread as lost.
            return result == -EINTR;
        }
        TMidiEvent message;
        message.ReceivedNs = SteadyNowNs();
        switch (event->type) {
        case SND_SEQ_EVENT_NOTEON:
        case SND_SEQ_EVENT_NOTEOFF:
            // The event's fields are wider than MIDI's own ranges, so what does not fit is dropped
            // here and the sink can rely on 0..127 and channels 0..15.
            if (event->data.note.note > 127 || event->data.note.velocity > 127 ||
                event->data.note.channel > 15) {
                continue;
            }
            // In MIDI a note-on of velocity 0 is a release: key 60 with velocity 0 goes out as
            // NoteOff, Number 60, Value 0.
            message.Kind = event->type == SND_SEQ_EVENT_NOTEON && event->data.note.velocity > 0
                               ? TEventKind::NoteOn
                               : TEventKind::NoteOff;
            message.Channel = event->data.note.channel;
            message.Number = event->data.note.note;
            message.Value = event->data.note.velocity;
            break;
        case SND_SEQ_EVENT_CONTROLLER:
            if (event->data.control.param > 127 || event->data.control.value < 0 ||
                event->data.control.value > 127 || event->data.control.channel > 15) {
                continue;
            }
            message.Kind = TEventKind::Control;
            message.Channel = event->data.control.channel;
            message.Number = static_cast<int>(event->data.control.param);
            message.Value = event->data.control.value;
            break;
        case SND_SEQ_EVENT_CLIENT_START:
        case SND_SEQ_EVENT_CLIENT_EXIT:
        case SND_SEQ_EVENT_PORT_START:
        case SND_SEQ_EVENT_PORT_EXIT:
        case SND_SEQ_EVENT_PORT_CHANGE:
            if (FChanged) {
                FChanged();
            }
            continue;
        default:
            continue; // SysEx and everything else the editor does not use
        }
        if (FSink) {
            FSink(message);
        }
    }
}

std::vector<std::string> TAlsaMidiInput::Sources() {
    std::vector<std::string> names;
    if (FSeq == nullptr) {
        return names;
    }
    for (TSource& source : ListSources(FSeq, FClientId)) {
        names.push_back(std::move(source.Name));
    }
    return names;
}

// Compares the port's present connections with the wanted names and changes only the difference,
// so a connection that stays is not interrupted.
void TAlsaMidiInput::Connect(const std::vector<std::string>& wanted) {
    if (FSeq == nullptr) {
        return;
    }
    const std::vector<TSource> sources = ListSources(FSeq, FClientId);
    // A subscriber is known only by its address, so its name is looked up in the list. An address
    // that ListSources left out counts as not wanted.
    const auto isWanted = [&](const snd_seq_addr_t& address) {
        for (const TSource& source : sources) {
            if (source.Address.client == address.client && source.Address.port == address.port) {
                return std::find(wanted.begin(), wanted.end(), source.Name) != wanted.end();
            }
        }
        return false;
    };
    // Ends the connections to the port that are not wanted, the announcements kept.
    snd_seq_query_subscribe_t* query = nullptr;
    snd_seq_query_subscribe_malloc(&query);
    snd_seq_addr_t root{static_cast<unsigned char>(FClientId), static_cast<unsigned char>(FPortId)};
    snd_seq_query_subscribe_set_root(query, &root);
    // The WRITE side of the port: the query lists those that send to it.
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_WRITE);
    std::vector<snd_seq_addr_t> connected;
    // Collected first and disconnected afterwards, because the index counts through the live list:
    // ending connection 0 during the walk would move the next one to 0 while the index goes on to
    // 1, and it would be skipped.
    snd_seq_query_subscribe_set_index(query, 0);
    while (snd_seq_query_port_subscribers(FSeq, query) >= 0) {
        connected.push_back(*snd_seq_query_subscribe_get_addr(query));
        snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
    }
    snd_seq_query_subscribe_free(query);
    for (const snd_seq_addr_t& address : connected) {
        if (address.client == SND_SEQ_CLIENT_SYSTEM || isWanted(address)) {
            continue;
        }
        snd_seq_disconnect_from(FSeq, FPortId, address.client, address.port);
    }
    // Goes through the sources rather than the wanted names: two ports of the same name are both
    // connected, and a name that is not there now is passed over.
    for (const TSource& source : sources) {
        if (std::find(wanted.begin(), wanted.end(), source.Name) == wanted.end()) {
            continue;
        }
        const bool already = std::any_of(connected.begin(), connected.end(), [&](const auto& a) {
            return a.client == source.Address.client && a.port == source.Address.port;
        });
        if (!already) {
            snd_seq_connect_from(FSeq, FPortId, source.Address.client, source.Address.port);
        }
    }
}

} // namespace midi

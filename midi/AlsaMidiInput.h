#pragma once
// MIDI input as an ALSA sequencer client: a port that any sequencer source (a USB keyboard, a
// virtual keyboard program) can be subscribed to. The sequencer's own announcements tell of
// ports that come and go. Messages arrive already decoded by the sequencer; a thread of the
// input's own waits for them and hands them to the sink.
//
// Opens only where the sequencer device exists, so that a machine without one hears nothing of
// it (alsa-lib would say on standard error that the device is missing).

#include "MidiBackend.h"

#include <atomic>
#include <thread>

typedef struct _snd_seq snd_seq_t;

namespace midi {

class TAlsaMidiInput : public TMidiBackend {
  public:
    using TMidiBackend::TMidiBackend;
    ~TAlsaMidiInput() override;

    // The device the sequencer is reached through.
    static constexpr const char* DevicePath = "/dev/snd/seq";

    bool Open(const std::string& clientName, const std::string& portName) override;
    void Close() override;
    bool IsOpen() const override { return FSeq != nullptr; }
    bool Lost() const override { return FLost.load(); }
    std::vector<std::string> Sources() override;
    void Connect(const std::vector<std::string>& wanted) override;

  private:
    void Run();
    // Reads every event waiting; false once the sequencer has failed.
    bool ReadEvents();

    snd_seq_t* FSeq = nullptr;
    int FClientId = -1;
    int FPortId = -1;
    // Written to end the thread's wait.
    int FWake[2] = {-1, -1};
    std::thread FThread;
    std::atomic<bool> FLost{false};
};

} // namespace midi

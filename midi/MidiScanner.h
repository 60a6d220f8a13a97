#pragma once
// The thread that takes the MIDI systems up: it opens the ALSA sequencer's client and the JACK
// client where their system is there, lets a system that went away go, lists the sources and
// connects the wanted ones, once every poll interval and whenever it is asked or a system
// announces a change.
// Each look's result is reported from this thread.
//
// None of that ever runs on the caller's thread: a JACK client's open waits as long as the server
// does not answer (a server that hangs), and as long as libjack's metadata database, which every
// JACK client and server of the machine shares, stays locked by a process that was killed while
// it held the lock; neither wait has a deadline. Stop therefore waits for the thread only for a
// while: a thread still waiting then is left to end by itself, and says nothing more.

#include "MidiEvent.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace midi {

class TMidiBackend;

class TMidiScanner : public std::enable_shared_from_this<TMidiScanner> {
  public:
    struct TLook {
        // The other clients' sources, by name ("client:port"), as the systems list them.
        std::vector<std::string> Sources;
        bool JackOpen = false;
        bool AlsaOpen = false;
    };
    // Hears each message, on a system's thread.
    using TSink = std::function<void(const TMidiEvent&)>;
    // Hears each look's result, on the scanner's thread.
    using TReport = std::function<void(const TLook&)>;
    // Whether a source, by name, is to be connected.
    using TWanted = std::function<bool(const std::string&)>;

    // Starts the thread, which makes its first look at once and connects nothing until Select;
    // both clients are named clientName, with an input port portName.
    static std::shared_ptr<TMidiScanner> Start(std::string clientName, std::string portName,
                                               std::chrono::milliseconds poll, TSink sink,
                                               TReport report);
    ~TMidiScanner();
    TMidiScanner(const TMidiScanner&) = delete;
    TMidiScanner& operator=(const TMidiScanner&) = delete;

    // Connects the sources wanted says from the next look on, and asks for that look.
    void Select(TWanted wanted);
    // Asks for a look as soon as the thread is free.
    void Look();
    // From now on neither sink nor report is called (nor running, once Stop returns). Ends the
    // thread, which closes both clients; waits patience at most for it. False when the thread
    // was still waiting in a system then: it is left to close its clients and end by itself.
    bool Stop(std::chrono::milliseconds patience);

  private:
    TMidiScanner(std::string clientName, std::string portName, std::chrono::milliseconds poll,
                 TSink sink, TReport report);
    void Run();
    TLook LookOnce(const TWanted& wanted);
    void Deliver(const TMidiEvent& event);
    bool Stopping();

    // Guards everything below it but the backends, which are the thread's own.
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FEnded;
    bool FLookAsked = true;
    bool FStopping = false;
    bool FHasEnded = false;
    TWanted FWanted;
    std::thread FThread;

    // Held while sink or report runs, so that Stop can silence them for good.
    std::mutex FCallbackMutex;
    bool FSilenced = false;
    TSink FSink;
    TReport FReport;

    const std::string FClientName;
    const std::string FPortName;
    const std::chrono::milliseconds FPoll;
    std::unique_ptr<TMidiBackend> FJack;
    std::unique_ptr<TMidiBackend> FAlsa;
};

} // namespace midi

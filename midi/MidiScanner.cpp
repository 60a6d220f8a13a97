#include "MidiScanner.h"

#include "AlsaMidiInput.h"
#include "JackMidiInput.h"

namespace midi {

TMidiScanner::TMidiScanner(std::string clientName, std::string portName,
                           std::chrono::milliseconds poll, TSink sink, TReport report)
    : FWanted([](const std::string&) { return false; }), FSink(std::move(sink)),
      FReport(std::move(report)), FClientName(std::move(clientName)),
      FPortName(std::move(portName)), FPoll(poll) {
    const auto sinkOnce = [this](const TMidiEvent& event) { Deliver(event); };
    const auto changed = [this] { Look(); };
    FJack = std::make_unique<TJackMidiInput>(sinkOnce, changed);
    FAlsa = std::make_unique<TAlsaMidiInput>(sinkOnce, changed);
}

std::shared_ptr<TMidiScanner> TMidiScanner::Start(std::string clientName, std::string portName,
                                                  std::chrono::milliseconds poll, TSink sink,
                                                  TReport report) {
    std::shared_ptr<TMidiScanner> scanner(new TMidiScanner(
        std::move(clientName), std::move(portName), poll, std::move(sink), std::move(report)));
    // The thread keeps the scanner, its backends included, for as long as it runs: also after
    // a Stop that did not wait for it.
    scanner->FThread = std::thread([self = scanner] { self->Run(); });
    return scanner;
}

TMidiScanner::~TMidiScanner() {
    // The last owner may be the thread itself, a Stop having left it.
    if (FThread.joinable()) {
        FThread.detach();
    }
}

void TMidiScanner::Select(TWanted wanted) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FWanted = std::move(wanted);
    FLookAsked = true;
    FWake.notify_one();
}

void TMidiScanner::Look() {
    const std::lock_guard<std::mutex> lock(FMutex);
    FLookAsked = true;
    FWake.notify_one();
}

bool TMidiScanner::Stop(std::chrono::milliseconds patience) {
    {
        const std::lock_guard<std::mutex> lock(FCallbackMutex);
        FSilenced = true;
    }
    std::unique_lock<std::mutex> lock(FMutex);
    FStopping = true;
    FWake.notify_one();
    if (!FEnded.wait_for(lock, patience, [this] { return FHasEnded; })) {
        return false;
    }
    lock.unlock();
    if (FThread.joinable()) {
        FThread.join();
    }
    return true;
}

void TMidiScanner::Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        FWake.wait_for(lock, FPoll, [this] { return FLookAsked || FStopping; });
        if (FStopping) {
            break;
        }
        FLookAsked = false;
        const TWanted wanted = FWanted;
        lock.unlock();
        const TLook look = LookOnce(wanted);
        {
            const std::lock_guard<std::mutex> silenced(FCallbackMutex);
            if (!FSilenced && FReport) {
                FReport(look);
            }
        }
        lock.lock();
    }
    lock.unlock();
    // Closing ends the systems' threads: no message arrives once it has returned.
    FJack->Close();
    FAlsa->Close();
    lock.lock();
    FHasEnded = true;
    FEnded.notify_all();
}

TMidiScanner::TLook TMidiScanner::LookOnce(const TWanted& wanted) {
    TLook look;
    for (TMidiBackend* backend : {FJack.get(), FAlsa.get()}) {
        // A thread that a Stop has left (it was waiting in a system) asks nothing more of the
        // systems, whose servers may be gone by now: it only closes its clients.
        if (Stopping()) {
            break;
        }
        if (backend->Lost()) {
            backend->Close();
        }
        if (!backend->IsOpen() && !backend->Open(FClientName, FPortName)) {
            continue;
        }
        if (Stopping()) {
            break;
        }
        std::vector<std::string> chosen;
        for (std::string& name : backend->Sources()) {
            if (wanted(name)) {
                chosen.push_back(name);
            }
            look.Sources.push_back(std::move(name));
        }
        if (Stopping()) {
            break;
        }
        backend->Connect(chosen);
    }
    look.JackOpen = FJack->IsOpen() && !FJack->Lost();
    look.AlsaOpen = FAlsa->IsOpen() && !FAlsa->Lost();
    return look;
}

bool TMidiScanner::Stopping() {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FStopping;
}

void TMidiScanner::Deliver(const TMidiEvent& event) {
    const std::lock_guard<std::mutex> lock(FCallbackMutex);
    if (!FSilenced && FSink) {
        FSink(event);
    }
}

} // namespace midi

/*
 * Runs the JACK and ALSA backends side by side and brings what they hear to this object's thread.
 * The backends' threads call Deliver and Changed, which only post queued calls. Refresh, started
 * by the timer, a posted change or Select, reopens what was lost, lists the sources and connects
 * the selected ones.
 */
#include "MidiInput.h"

#include "AlsaMidiInput.h"
#include "JackMidiInput.h"

#include <algorithm>

namespace midi {

TMidiInput::TMidiInput(QObject* parent) : QObject(parent) {
    const auto sink = [this](const TMidiEvent& event) { Deliver(event); };
    const auto changed = [this] { Changed(); };
    FJack = std::make_unique<TJackMidiInput>(sink, changed);
    FAlsa = std::make_unique<TAlsaMidiInput>(sink, changed);
    FPoll.setInterval(PollMs);
    connect(&FPoll, &QTimer::timeout, this, &TMidiInput::Refresh);
    FPoll.start();
    Refresh();
}

TMidiInput::~TMidiInput() {
    // The systems' threads end here, before the object they hand messages to goes.
    FJack->Close();
    FAlsa->Close();
}

bool TMidiInput::JackOpen() const {
    return FJack->IsOpen() && !FJack->Lost();
}

bool TMidiInput::AlsaOpen() const {
    return FAlsa->IsOpen() && !FAlsa->Lost();
}

void TMidiInput::Deliver(const TMidiEvent& event) {
    // The event is captured by value, because the backend's reference is gone by the time the
    // queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (OnEvent) {
                OnEvent(event);
            }
        },
        Qt::QueuedConnection);
}

void TMidiInput::Changed() {
    // Many ports may come at once (a program with several); one look takes them all.
    if (FRefreshAsked.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(this, &TMidiInput::Refresh, Qt::QueuedConnection);
}

void TMidiInput::Select(TSelection selection, const QString& chosen) {
    FSelection = selection;
    FChosen = selection == TSelection::One ? chosen : QString();
    Refresh();
}

void TMidiInput::Refresh() {
    // Cleared before the look, not after: a change that comes during it posts another Refresh and
    // is not missed.
    FRefreshAsked = false;
    QStringList sources;
    for (TMidiBackend* backend : {FJack.get(), FAlsa.get()}) {
        if (backend->Lost()) {
            // Without this IsOpen would stay true and the lost backend would not be opened again.
            backend->Close();
        }
        if (!backend->IsOpen() && !backend->Open(ClientName, PortName)) {
            continue;
        }
        std::vector<std::string> names = backend->Sources();
        std::vector<std::string> wanted;
        for (const std::string& name : names) {
            const QString text = QString::fromStdString(name);
            sources << text;
            if (FSelection == TSelection::All ||
                (FSelection == TSelection::One && text == FChosen)) {
                wanted.push_back(name);
            }
        }
        backend->Connect(wanted);
    }
    // Sorted so that a mere change of order does not count as a new list.
    sources.sort();
    sources.removeDuplicates();
    if (sources != FSources) {
        FSources = sources;
        if (OnSourcesChanged) {
            OnSourcesChanged();
        }
    }
}

} // namespace midi

#include "MidiInput.h"

#include <chrono>

namespace midi {

TMidiInput::TMidiInput(QObject* parent) : QObject(parent) {
    // Both run on other threads: they only hand over to this one. A queued call to this object
    // is dropped once it is gone, and none is made after the scanner's Stop.
    const auto deliver = [this](const TMidiEvent& event) {
        QMetaObject::invokeMethod(
            this,
            [this, event] {
                if (OnEvent) {
                    OnEvent(event);
                }
            },
            Qt::QueuedConnection);
    };
    const auto report = [this](const TMidiScanner::TLook& look) {
        QMetaObject::invokeMethod(
            this, [this, look] { Take(look); }, Qt::QueuedConnection);
    };
    FScanner = TMidiScanner::Start(ClientName, PortName, std::chrono::milliseconds(PollMs), deliver,
                                   report);
    Select(FSelection);
}

TMidiInput::~TMidiInput() {
    FScanner->Stop(std::chrono::milliseconds(StopPatienceMs));
}

void TMidiInput::Select(TSelection selection, const QString& chosen) {
    FSelection = selection;
    FChosen = selection == TSelection::One ? chosen : QString();
    const std::string name = FChosen.toStdString();
    switch (selection) {
    case TSelection::All:
        FScanner->Select([](const std::string&) { return true; });
        break;
    case TSelection::None:
        FScanner->Select([](const std::string&) { return false; });
        break;
    case TSelection::One:
        FScanner->Select([name](const std::string& source) { return source == name; });
        break;
    }
}

void TMidiInput::Refresh() {
    FScanner->Look();
}

void TMidiInput::Take(const TMidiScanner::TLook& look) {
    FJackOpen = look.JackOpen;
    FAlsaOpen = look.AlsaOpen;
    QStringList sources;
    for (const std::string& name : look.Sources) {
        sources << QString::fromStdString(name);
    }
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

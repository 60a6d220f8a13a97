#pragma once
// The editor's MIDI input: an ALSA sequencer client and a JACK client, each named ClientName
// with an input port PortName, open wherever their system is there. Neither is required: a
// machine without a sequencer device and without a JACK server has an input that lists no
// source and never says so. A JACK server is never started by the input.
//
// The input looks again every PollMs: a system that went away is let go (its sources leave the
// list), one that appears (a JACK server started, the sequencer loaded) is taken up, and the
// sources are connected as the selection says. Sources that come or go are also taken up at once,
// as their system announces them. With All every source there is connected; with one source
// only that name, whenever a source of that name is there; with None nothing.
//
// The looks run on a thread of the input's own (MidiScanner.h), never on the owner's: a JACK
// client's open can wait without a deadline, and the window must go on answering, and end when
// it is told to. Each look's result and every message is handed over to the thread that owns
// the input (the window's), where OnSourcesChanged and OnEvent hear them. Ending the input waits
// a while at most for a look under way.

#include "MidiEvent.h"
#include "MidiScanner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace midi {

class TMidiInput : public QObject {
  public:
    static constexpr const char* ClientName = "Q-MV Soundfile Editor";
    static constexpr const char* PortName = "MIDI In";
    static constexpr int PollMs = 1000;
    // How long ending the input waits for a look under way.
    static constexpr int StopPatienceMs = 2000;

    enum class TSelection { All, None, One };

    explicit TMidiInput(QObject* parent = nullptr);
    ~TMidiInput() override;

    // Every source there now, by name ("client:port"), sorted; as the last look found them.
    const QStringList& Sources() const { return FSources; }
    TSelection Selection() const { return FSelection; }
    // The source chosen with TSelection::One.
    const QString& Chosen() const { return FChosen; }
    // Connects as selection says (chosen names the source for One) from now on.
    void Select(TSelection selection, const QString& chosen = {});

    // As the last look found the systems.
    bool JackOpen() const { return FJackOpen; }
    bool AlsaOpen() const { return FAlsaOpen; }
    // Asks for a look at once: systems come and gone, sources, connections.
    void Refresh();

    // Hears each note and controller message, on the owner's thread.
    std::function<void(const TMidiEvent&)> OnEvent;
    // Hears that the list of sources changed.
    std::function<void()> OnSourcesChanged;

  private:
    // On the owner's thread.
    void Take(const TMidiScanner::TLook& look);

    std::shared_ptr<TMidiScanner> FScanner;
    QStringList FSources;
    TSelection FSelection = TSelection::All;
    QString FChosen;
    bool FJackOpen = false;
    bool FAlsaOpen = false;
};

} // namespace midi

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
// Messages arrive on the systems' own threads and are handed over to the thread that owns the
// input (the window's), where OnEvent hears them; nothing else runs on those threads.

#include "MidiEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace midi {

class TMidiBackend;

class TMidiInput : public QObject {
  public:
    static constexpr const char* ClientName = "Q-MV Soundfile Editor";
    static constexpr const char* PortName = "MIDI In";
    static constexpr int PollMs = 1000;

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

    bool JackOpen() const;
    bool AlsaOpen() const;
    // Looks at once: systems come and gone, sources, connections.
    void Refresh();

    // Hears each note and controller message, on the owner's thread.
    std::function<void(const TMidiEvent&)> OnEvent;
    // Hears that the list of sources changed.
    std::function<void()> OnSourcesChanged;

  private:
    // Called on a system's thread: hand over to the owner's.
    void Deliver(const TMidiEvent& event);
    void Changed();

    std::unique_ptr<TMidiBackend> FJack;
    std::unique_ptr<TMidiBackend> FAlsa;
    QTimer FPoll;
    QStringList FSources;
    TSelection FSelection = TSelection::All;
    QString FChosen;
    // A look asked for by a system's thread and not yet made.
    std::atomic<bool> FRefreshAsked{false};
};

} // namespace midi

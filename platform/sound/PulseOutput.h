#pragma once
// The output's own stream on a PulseAudio server (or a server that speaks its protocol), on
// libpulse's threaded main loop. It is used instead of SDL's PulseAudio driver, which ends the
// process when the server has no sink (it copies the server's default sink name without looking,
// and the server gives none when it has no sink), and it tells what SDL's driver cannot: a server
// that died (its connection fails), a sink that went (the stream fails), a server that froze (a
// question it does not answer). Nothing here waits on the server past a deadline, closing
// included: the main loop's thread only waits in poll.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace platform {

class PulseOutput {
  public:
    using Clock = std::chrono::steady_clock;
    // Fills frames device frames at out; called on the main loop's thread, once attached.
    using FillFunction = void (*)(void* user, std::int16_t* out, std::size_t frames);
    // The frames of each buffer filled (5 ms): the server asks for sound in pieces of this size,
    // so that a play is picked up at most one piece after it is made.
    static constexpr int PieceFrames = 480;

    // Connects to the server and makes a playing stream at the device format, waiting until
    // deadline at most. Null, with the reason, when there is no server, it does not answer in
    // time, or it has no sink. The stream plays silence until Attach.
    // serverSeen tells whether a server answered at all.
    static std::unique_ptr<PulseOutput> Open(FillFunction fill, void* user,
                                             Clock::time_point deadline, std::string& reason,
                                             bool& serverSeen);
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;
    // Ends the stream and the connection; never waits on the server.
    ~PulseOutput();

    // From now on fill feeds the stream, with the frames of each buffer in turn.
    void Attach();
    // Waits until what was written has been played out, or until deadline.
    void Drain(Clock::time_point deadline);
    // The connection or the stream has failed (the server died, or its sink went with no other
    // to take the stream), or the server has left a question unanswered for over a second.
    // Called by one thread, now and then: it asks the next question.
    bool Lost();
    // The frames the server is asked to hold ahead of what it plays; it grows after an underrun.
    int TargetFrames() const { return FTargetFrames.load(); }

  private:
    PulseOutput(FillFunction fill, void* user) : FFill(fill), FUser(user) {}
    bool WaitFor(Clock::time_point deadline, bool (PulseOutput::*done)() const);
    bool ContextSettled() const;
    bool StreamSettled() const;
    bool InfoAnswered() const;
    bool Drained() const;
    void Write(std::size_t bytes); // on the main loop's thread
    void RaiseTarget();            // on the main loop's thread

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);

    FillFunction FFill;
    void* FUser;
    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;

    // What the main loop's callbacks tell the thread that waits in Open, Drain or Lost.
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::atomic<bool> FAttached{false};
    std::atomic<bool> FFailed{false};
    std::atomic<bool> FContextReady{false};
    std::atomic<bool> FStreamReady{false};
    std::atomic<int> FInfoAnswer{0}; // 0 none yet, 1 a sink, -1 no sink
    std::atomic<bool> FDrained{false};
    std::atomic<bool> FRaisedPriority{false};
    std::atomic<int> FTargetFrames{0};
    // The liveness question (Lost) asked last and not answered yet, and when it was asked.
    std::atomic<std::uint64_t> FAsked{0};
    std::atomic<std::uint64_t> FAnswered{0};
    Clock::time_point FAskedAt;
};

} // namespace platform

/*
 * Plays 16-bit sound to a PulseAudio server, which pulls it through write requests. Open connects,
 * asks for a default sink and creates the stream, each step awaited until one shared deadline;
 * Attach then starts the feeding, Lost polls for a dead server, and Drain lets the tail be heard.
 * The libpulse callbacks run on the main loop's thread with its lock held, set flags and notify
 * FChanged, on which WaitFor sleeps. The loop's lock must therefore be released before WaitFor, or
 * the callback that ends the wait could not run.
 */
#include "PulseOutput.h"

#include "ProgramName.h"
#include "SoundOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t FrameBytes = DeviceChannels * sizeof(std::int16_t);
constexpr int PieceFrames = PulseOutput::PieceFrames;
// What the server holds ahead of its sink to begin with (15 ms, as much as SDL's driver asked
// for), and how far an underrun raises it: a step of one piece each time, up to 35 ms, so that a
// play is still heard within 50 ms.
constexpr int FirstTargetFrames = 1440;
constexpr int TargetCeilingFrames = 3360;
// A server that leaves a question unanswered this long has stopped (frozen, or swamped); one that
// takes sound in bursts still answers at once.
constexpr auto Unanswered = 2s;
// How often the liveness question is asked.
constexpr auto AskInterval = 250ms;
// The feeding thread's real-time priority when the system grants one: below the sound server's
// own (5 by default), above every ordinary thread.
constexpr int FeedPriority = 4;

// Gives the calling thread what it needs to feed the server in time on a busy machine: a
// real-time round-robin priority where allowed, else the highest nice level allowed, else none.
void RaiseThisThreadsPriority() {
    sched_param param{};
    param.sched_priority = FeedPriority;
    // The reset flag keeps children of this thread from inheriting the real-time priority.
    if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) {
        return;
    }
    // Tries -11, -9 and so on to -1 and keeps the first one granted. On Linux a thread id here
    // changes that thread alone, not the whole process.
    for (int nice = -11; nice < 0; nice += 2) {
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0) {
            return;
        }
    }
}

// Fields left at -1 take the server's defaults. The target length is what the server tries to keep
// filled, and the minimum request of one piece stops it from asking in smaller crumbs.
pa_buffer_attr BufferFor(int targetFrames) {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(targetFrames * FrameBytes);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(PieceFrames * FrameBytes);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    return attr;
}

// Holds the main loop's lock for a scope.
class LoopLock {
  public:
    explicit LoopLock(pa_threaded_mainloop* loop) : FLoop(loop) {
        pa_threaded_mainloop_lock(FLoop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(FLoop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

  private:
    pa_threaded_mainloop* FLoop;
};

// Drops only the caller's reference: the operation goes on and its callback still runs. Null means
// that the request could not be made.
void Forget(pa_operation* operation) {
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

} // namespace

// Returns null with a reason on failure, and the destructor of out then undoes whatever was built
// so far. An early return inside a locked block releases the inner LoopLock first, so the
// destructor can take the lock again.
std::unique_ptr<PulseOutput> PulseOutput::Open(FillFunction fill, void* user,
                                               Clock::time_point deadline, std::string& reason,
                                               bool& serverSeen) {
    serverSeen = false;
    std::unique_ptr<PulseOutput> out(new PulseOutput(fill, user));
    out->FLoop = pa_threaded_mainloop_new();
    if (out->FLoop == nullptr) {
        reason = "no memory for the sound server's connection";
        return nullptr;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, ProgramName());
    out->FContext = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(out->FLoop),
                                                 ProgramName(), properties);
    pa_proplist_free(properties);
    if (out->FContext == nullptr || pa_threaded_mainloop_start(out->FLoop) != 0) {
        reason = "no memory for the sound server's connection";
        return nullptr;
    }
    {
        LoopLock lock(out->FLoop);
        // Set before connecting, so that no change of state is missed.
        pa_context_set_state_callback(out->FContext, OnContextState, out.get());
        // No server is started where none runs; the attempt fails instead.
        if (pa_context_connect(out->FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            reason = pa_strerror(pa_context_errno(out->FContext));
            return nullptr;
        }
    }
    // FFailed tells a connection that failed outright from one still undecided when the deadline
    // passed.
    if (!out->WaitFor(deadline, &PulseOutput::ContextSettled) || !out->FContextReady) {
        reason = out->FFailed ? "no sound server" : "the sound server does not answer";
        return nullptr;
    }
    // Stays true when a later step fails, so the caller can tell an unusable server from none at
    // all.
    serverSeen = true;
    {
        LoopLock lock(out->FLoop);
        Forget(pa_context_get_server_info(
            out->FContext,
            [](pa_context*, const pa_server_info* info, void* self) {
                auto& me = *static_cast<PulseOutput*>(self);
                const bool sink = info != nullptr && info->default_sink_name != nullptr;
                // Never 0, which stands for no answer yet; a failed query brings null info and
                // counts as no sink.
                me.FInfoAnswer = sink ? 1 : -1;
                // The answer is stored before the mutex is taken, yet the wakeup cannot be lost: a
                // waiter between its test and its sleep holds the mutex, so the notice comes once
                // it sleeps.
                std::lock_guard guard(me.FMutex);
                me.FChanged.notify_all();
            },
            out.get()));
    }
    if (!out->WaitFor(deadline, &PulseOutput::InfoAnswered)) {
        reason = "the sound server does not answer";
        return nullptr;
    }
    // A connection that fails during the question leaves 0 and passes this test; FFailed then
    // makes the stream step below return null.
    if (out->FInfoAnswer < 0) {
        reason = "the sound server has no output";
        return nullptr;
    }
    {
        LoopLock lock(out->FLoop);
        const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(DeviceRate),
                                  static_cast<std::uint8_t>(DeviceChannels)};
        out->FStream = pa_stream_new(out->FContext, "Playback", &spec, nullptr);
        if (out->FStream == nullptr) {
            reason = pa_strerror(pa_context_errno(out->FContext));
            return nullptr;
        }
        pa_stream_set_state_callback(out->FStream, OnStreamState, out.get());
        pa_stream_set_write_callback(out->FStream, OnWrite, out.get());
        pa_stream_set_underflow_callback(out->FStream, OnUnderflow, out.get());
        out->FTargetFrames = FirstTargetFrames;
        const pa_buffer_attr attr = BufferFor(FirstTargetFrames);
        // The null device name means the server's default sink. With the latency flag the target
        // covers the sink's own buffering too, rather than coming on top of it.
        if (pa_stream_connect_playback(out->FStream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                       nullptr, nullptr) < 0) {
            reason = pa_strerror(pa_context_errno(out->FContext));
            return nullptr;
        }
    }
    if (!out->WaitFor(deadline, &PulseOutput::StreamSettled) || !out->FStreamReady) {
        reason = out->FFailed ? "the sound server refused the stream"
                              : "the sound server does not answer";
        return nullptr;
    }
    return out;
}

PulseOutput::~PulseOutput() {
    if (FLoop == nullptr) {
        return;
    }
    {
        LoopLock lock(FLoop);
        if (FStream != nullptr) {
            // Callbacks go first, so that disconnecting does not report a state change to an
            // object being destroyed. The stream goes before the context it belongs to.
            pa_stream_set_state_callback(FStream, nullptr, nullptr);
            pa_stream_set_write_callback(FStream, nullptr, nullptr);
            pa_stream_set_underflow_callback(FStream, nullptr, nullptr);
            pa_stream_disconnect(FStream);
            pa_stream_unref(FStream);
        }
        if (FContext != nullptr) {
            pa_context_set_state_callback(FContext, nullptr, nullptr);
            pa_context_disconnect(FContext);
            pa_context_unref(FContext);
        }
    }
    // Must be called without the loop's lock: it joins the loop's thread, which needs that lock to
    // finish.
    pa_threaded_mainloop_stop(FLoop);
    pa_threaded_mainloop_free(FLoop);
}

// Gives the condition's value at the end of the wait, so a flag set right at the deadline still
// counts.
bool PulseOutput::WaitFor(Clock::time_point deadline, bool (PulseOutput::*done)() const) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_until(lock, deadline, [&] { return (this->*done)(); });
}

// A failure also settles the wait, sparing the caller the rest of the deadline; the caller must
// then check which of the two it was.
bool PulseOutput::ContextSettled() const {
    return FContextReady || FFailed;
}

bool PulseOutput::StreamSettled() const {
    return FStreamReady || FFailed;
}

bool PulseOutput::InfoAnswered() const {
    return FInfoAnswer != 0 || FFailed;
}

bool PulseOutput::Drained() const {
    return FDrained || FFailed;
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto& me = *static_cast<PulseOutput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    me.FContextReady = state == PA_CONTEXT_READY;
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        // Nothing here clears this flag again: once set, waits end at once and Lost answers true.
        me.FFailed = true;
    }
    std::lock_guard guard(me.FMutex);
    me.FChanged.notify_all();
}

void PulseOutput::OnStreamState(pa_stream* stream, void* self) {
    auto& me = *static_cast<PulseOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    me.FStreamReady = state == PA_STREAM_READY;
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        me.FFailed = true;
    }
    std::lock_guard guard(me.FMutex);
    me.FChanged.notify_all();
}

void PulseOutput::OnWrite(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulseOutput*>(self)->Write(bytes);
}

void PulseOutput::OnUnderflow(pa_stream*, void* self) {
    auto& me = *static_cast<PulseOutput*>(self);
    // Running dry is expected before Attach and during Drain, so only an underrun while feeding
    // raises the target.
    if (me.FAttached) {
        me.RaiseTarget();
    }
}

void PulseOutput::Write(std::size_t bytes) {
    // Requests outside Attach and Drain are dropped; Attach makes up for those that came too
    // early.
    if (!FAttached) {
        return;
    }
    if (!FRaisedPriority.exchange(true)) {
        RaiseThisThreadsPriority();
    }
    // Whole pieces, at least what was asked for: the server's requests come in pieces anyway.
    std::int16_t piece[PieceFrames * DeviceChannels];
    constexpr std::size_t pieceBytes = sizeof piece;
    // Rounds up: a request for one and a half pieces gets two, and one for 0 bytes gets none.
    for (std::size_t written = 0; written < bytes; written += pieceBytes) {
        FFill(FUser, piece, PieceFrames);
        // With no free callback libpulse copies the data, which lets the same stack buffer serve
        // for the next piece.
        pa_stream_write(FStream, piece, pieceBytes, nullptr, 0, PA_SEEK_RELATIVE);
    }
}

// Runs from the underflow callback, so the loop's lock is already held. The target never comes
// down during the stream's life, and at 3360 the minimum gives 3360 again, so nothing is sent.
void PulseOutput::RaiseTarget() {
    const int target = std::min(TargetCeilingFrames, FTargetFrames.load() + PieceFrames);
    if (target == FTargetFrames.load()) {
        return;
    }
    FTargetFrames = target;
    const pa_buffer_attr attr = BufferFor(target);
    Forget(pa_stream_set_buffer_attr(FStream, &attr, nullptr, nullptr));
}

// The server may have asked for its first sound while requests were still dropped and need not ask
// again, so the room it has is filled here. Holding the loop's lock keeps OnWrite from writing at
// the same time. A size of -1 is libpulse's error value.
void PulseOutput::Attach() {
    LoopLock lock(FLoop);
    FAttached = true;
    const std::size_t writable = pa_stream_writable_size(FStream);
    if (writable != static_cast<std::size_t>(-1) && writable > 0) {
        Write(writable);
    }
}

void PulseOutput::Drain(Clock::time_point deadline) {
    pa_operation* operation = nullptr;
    {
        LoopLock lock(FLoop);
        FAttached = false; // the server plays what it holds, then runs dry
        if (FFailed) {
            return;
        }
        operation = pa_stream_drain(
            FStream,
            [](pa_stream*, int, void* self) {
                auto& me = *static_cast<PulseOutput*>(self);
                me.FDrained = true;
                std::lock_guard guard(me.FMutex);
                me.FChanged.notify_all();
            },
            this);
    }
    // Waits with the loop's lock released, so that the drain callback can run.
    WaitFor(deadline, &PulseOutput::Drained);
    LoopLock lock(FLoop);
    if (operation != nullptr) {
        // After a timeout the callback could still come and use this object; cancelling under the
        // loop's lock rules that out.
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
}

// Never waits for the answer: one call asks, and later calls look whether it came. At most one
// question is open at a time. Asked at 0 ms and unanswered, it gives false at 2000 ms and true
// just after; answered at 10 ms, the next question goes out at the first call from 250 ms on.
bool PulseOutput::Lost() {
    if (FFailed) {
        return true;
    }
    const Clock::time_point now = Clock::now();
    if (FAnswered != FAsked) {
        return now - FAskedAt > Unanswered;
    }
    if (now - FAskedAt < AskInterval) {
        return false;
    }
    FAskedAt = now;
    const std::uint64_t question = FAsked + 1;
    FAsked = question;
    LoopLock lock(FLoop);
    pa_operation* operation = pa_stream_update_timing_info(
        FStream,
        [](pa_stream*, int, void* self) {
            auto& me = *static_cast<PulseOutput*>(self);
            // Even a refusal counts as an answer, since it shows that the server is alive. With
            // one question open, the latest number is the one being answered.
            me.FAnswered = me.FAsked.load();
        },
        this);
    if (operation == nullptr) {
        FAnswered = question; // the stream is going; its state tells
    }
    Forget(operation);
    return false;
}

} // namespace platform

/*
 * Runs a paced SysEx send on the window's thread and passes its result on when the window
 * finishes. The send loop gets its output, cancel check, progress report and waiting as callbacks,
 * so it knows nothing of this window.
 */
#include "shell/ops/SysExTransferJob.h"

namespace Virodad
{
SysExTransferJob::SysExTransferJob (std::shared_ptr<MidiController::ExclusiveOutputSession> c, SysExFile&& f, int delay,
                                    juce::Component* parent, Completion done)
    : ThemedProgressWindow ("SysEx Transfer", "Sending SysEx messages...", parent), claim (std::move (c)),
      file (std::move (f)), delayMs (delay), completion (std::move (done))
{
}

juce::String SysExTransferJob::statusText (int sent, int total)
{
    return "Messages sent: " + juce::String (sent) + " / " + juce::String (total);
}

void SysExTransferJob::run()
{
    setProgress (0.0);
    // Without a claim each send reports failure.
    result = sendSysExMessagesPaced (
        file, delayMs, [this] (const juce::MidiMessage& m) { return claim != nullptr && claim->sendNow (m); },
        [this] { return threadShouldExit(); },
        [this] (int sent, int total)
        {
            // 3 of 20 gives 0.15; an empty file shows as complete.
            setProgress (total > 0 ? (double) sent / (double) total : 1.0);
            setStatus (statusText (sent, total));
        },
        [] (int ms) { juce::Thread::sleep (ms); });
}

void SysExTransferJob::finished (bool cancelled)
{
    // The completion gets a reference into this job, so it must copy what it keeps.
    if (completion)
        completion (result, cancelled);
    delete this;
}
} // namespace Virodad

#pragma once

// Sends the messages of a SysEx file to one claimed MIDI output on its own
// thread, paced, behind the "SysEx Transfer" window with Cancel. It owns the
// claim, the messages and its result; the completion gets the result on the
// message thread after the thread has ended, then the job deletes itself and
// the claim is released. Made with new.

#include "interchange/sysex/SysExPacedSend.h"
#include "shell/MidiController.h"
#include "widgets/ThemedProgressWindow.h"

namespace Virodad
{
class SysExTransferJob final : public ThemedProgressWindow
{
public:
    using Completion = std::function<void (const SysExSendResult& result, bool cancelled)>;

    SysExTransferJob (std::shared_ptr<MidiController::ExclusiveOutputSession> claim, SysExFile&& messages, int delayMs,
                      juce::Component* parent, Completion completion);

    void run() override;
    void finished (bool cancelled) override;

    // "Messages sent: 3 / 20".
    static juce::String statusText (int sent, int total);

private:
    std::shared_ptr<MidiController::ExclusiveOutputSession> claim;
    SysExFile file;
    int delayMs = 0;
    SysExSendResult result;
    Completion completion;
};
} // namespace Virodad

// The clock's live display of a running audio take.

#include "shell/AppShell.h"

void AppShell::updateLiveAudioTakePreviews()
{
    if (liveAudioTakePreview == nullptr || takeRecorder == nullptr)
        return;
    if (!takeRecorder->isActive() || takeRecorder->getAudioTargets().empty())
    {
        liveAudioTakePreview->reset();
        return;
    }
    if (engine.recording.load())
        liveAudioTakePreview->update (takeRecorder->getAudioTargets());
}

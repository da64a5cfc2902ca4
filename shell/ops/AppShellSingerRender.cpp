// The shell's side of the singing render: the busy state it shows and the
// restart after a voice change. The render itself is not part of this build:
// no render request ever starts one, so these act only on a render that a
// caller has begun through the render state.

#include "shell/AppShell.h"
#include "shell/state/StemsSingerState.h"
#include "shell/ops/SingerRenderWorkerState.h"
#include "store/StateStore.h"
#include "shell/ops/SingerRenderState.h"
#include "editors/PianoRollContainer.h"

void AppShell::setSingerRenderStatus (bool busy, const juce::String& text)
{
    stemsSinger->singerRenderBusy.store (busy);
    stemsSinger->singerRenderBusyText = !busy ? juce::String() : text.isEmpty() ? juce::String ("Rendering...") : text;
    pianoRoll.showSingerRenderNotice (busy, stemsSinger->singerRenderBusyText);
    // The bar in the status row shows while a render runs; its progress is unknown.
    if (stemsSinger->singerProgress.getParentComponent() == nullptr)
        addChildComponent (stemsSinger->singerProgress);
    stemsSinger->singerProgress.setProgress (-1.0f);
    stemsSinger->singerProgress.repaint();
    stemsSinger->singerProgress.setVisible (busy);
    resized();
}

// The singing render (shell/ops/AppShellSingerRender.cpp): a voice change
// of the clip that renders restarts its render with the same request.
void AppShell::restartSingerRenderAfterVoiceChange (juce::int64 contentId)
{
    if (!stemsSinger->singerRender.restartFor (contentId))
        return;
    setSingerRenderStatus (true, "Switching voice...");
    showStatusMessage ("Singer voice changed - switching render...");
}

bool AppShell::isSingerRenderBusy() const noexcept { return stemsSinger->singerRenderBusy.load(); }

const juce::String& AppShell::getSingerRenderBusyText() const noexcept { return stemsSinger->singerRenderBusyText; }

Virodad::SingerRenderState& AppShell::getSingerRender() noexcept { return stemsSinger->singerRender; }

std::shared_ptr<Virodad::SingerRenderWorkerState> AppShell::getSingerRenderWorkerState() const noexcept
{
    return stemsSinger->singerRenderWorkerState;
}

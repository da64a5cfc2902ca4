// The shell's side of the singing render: the busy state it shows and the
// restart after a voice change. The render itself is not part of this build:
// no render request ever starts one, so these act only on a render that a
// caller has begun through the render state.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/ops/SingerRenderState.h"

void AppShell::setSingerRenderStatus (bool busy, const juce::String& text)
{
    singerRenderBusy.store (busy);
    singerRenderBusyText = !busy ? juce::String() : text.isEmpty() ? juce::String ("Rendering...") : text;
    // The bar in the status row shows while a render runs; its progress is unknown.
    if (singerProgress.getParentComponent() == nullptr)
        addChildComponent (singerProgress);
    singerProgress.setProgress (-1.0f);
    singerProgress.repaint();
    singerProgress.setVisible (busy);
    resized();
}

// The singing render (shell/ops/AppShellSingerRender.cpp): a voice change
// of the clip that renders restarts its render with the same request.
void AppShell::restartSingerRenderAfterVoiceChange (juce::int64 contentId)
{
    if (!singerRender.restartFor (contentId))
        return;
    setSingerRenderStatus (true, "Switching voice...");
    showStatus ("Singer voice changed - switching render...");
}

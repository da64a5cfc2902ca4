// A drop the arrangement refuses: the item's name on a pill that flies from
// the drop point back to the browser and fades out. Message thread.

#include "shell/AppShell.h"

#include "shell/DragFlyoutPill.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
constexpr int flightMs = 260, removeAfterMs = 280;
} // namespace

// Rejected drops on the arrangement (shell/ops/AppShellDropFeedback.cpp):
// the name flies back to the browser on a pill, in arrangement coordinates.
void AppShell::animateBrowserSampleDropRejected (const juce::String& name, juce::Point<int> dropPoint)
{
    flyDropBack (name.isNotEmpty() ? name : juce::String ("Sample"), dropPoint);
}

void AppShell::animateInstrumentDropRejected (const juce::String& name, juce::Point<int> dropPoint)
{
    flyDropBack (name.isNotEmpty() ? name : juce::String ("Instrument"), dropPoint);
}

void AppShell::flyDropBack (const juce::String& label, juce::Point<int> dropPoint)
{
    auto& browser = getBrowserPanel();
    if (browser.getParentComponent() == nullptr || arrangementPanel->getParentComponent() == nullptr)
        return;
    const int width = Virodad::DragFlyoutPill::widthFor (label), height = Virodad::DragFlyoutPill::height;
    const auto at = getLocalPoint (arrangementPanel.get(), dropPoint);
    auto pill = std::make_unique<Virodad::DragFlyoutPill> (label);
    pill->setAlwaysOnTop (true); // above the shell's own overlays too
    addAndMakeVisible (*pill);
    pill->toFront (false);
    pill->setBounds (at.x - width / 2, at.y - height / 2, width, height);
    const auto home = getLocalArea (browser.getParentComponent(), browser.getBounds()).getPosition();
    panelAnimator.animateComponent (pill.get(), {home.x + 12, home.y + 36, width, height}, 0.0f, flightMs, false, 0.0,
                                    0.0);
    // The pill is the shell's child until the timer removes it; either may go first.
    juce::Component::SafePointer<juce::Component> shell (this);
    juce::Component::SafePointer<Virodad::DragFlyoutPill> flying (pill.release());
    juce::Timer::callAfterDelay (removeAfterMs, [shell, flying]
    {
        if (shell == nullptr || flying == nullptr)
            return;
        shell->removeChildComponent (flying.getComponent());
        delete flying.getComponent();
    });
}

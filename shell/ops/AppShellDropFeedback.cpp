// A drop the arrangement refuses: the item's name on a pill that flies from
// the drop point back to the browser and fades out. Message thread.

#include "shell/AppShell.h"

#include "shell/DragFlyoutPill.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

// The drop feedback's own steps, which only this file calls.
namespace
{
struct DropFeedbackTag;
}
template <>
struct AppShell::Steps<DropFeedbackTag>
{
    static void flyDropBack (AppShell& shell, const juce::String& label, juce::Point<int> dropPoint);
};

namespace
{
constexpr int flightMs = 260, removeAfterMs = 280;
} // namespace

// Rejected drops on the arrangement (shell/ops/AppShellDropFeedback.cpp):
// the name flies back to the browser on a pill, in arrangement coordinates.
void AppShell::animateBrowserSampleDropRejected (const juce::String& name, juce::Point<int> dropPoint)
{
    Steps<DropFeedbackTag>::flyDropBack (*this, name.isNotEmpty() ? name : juce::String ("Sample"), dropPoint);
}

void AppShell::animateInstrumentDropRejected (const juce::String& name, juce::Point<int> dropPoint)
{
    Steps<DropFeedbackTag>::flyDropBack (*this, name.isNotEmpty() ? name : juce::String ("Instrument"), dropPoint);
}

void AppShell::Steps<DropFeedbackTag>::flyDropBack (AppShell& shell, const juce::String& label, juce::Point<int> dropPoint)
{
    auto& browser = shell.getBrowserPanel();
    if (browser.getParentComponent() == nullptr || shell.arrangementPanel->getParentComponent() == nullptr)
        return;
    const int width = Virodad::DragFlyoutPill::widthFor (label), height = Virodad::DragFlyoutPill::height;
    const auto at = shell.getLocalPoint (shell.arrangementPanel.get(), dropPoint);
    auto pill = std::make_unique<Virodad::DragFlyoutPill> (label);
    pill->setAlwaysOnTop (true); // above the shell's own overlays too
    shell.addAndMakeVisible (*pill);
    pill->toFront (false);
    pill->setBounds (at.x - width / 2, at.y - height / 2, width, height);
    const auto home = shell.getLocalArea (browser.getParentComponent(), browser.getBounds()).getPosition();
    shell.panelAnimator.animateComponent (pill.get(), {home.x + 12, home.y + 36, width, height}, 0.0f, flightMs, false, 0.0,
                                    0.0);
    // The pill is the shell's child until the timer removes it; either may go first.
    juce::Component::SafePointer<juce::Component> owner (&shell);
    juce::Component::SafePointer<Virodad::DragFlyoutPill> flying (pill.release());
    juce::Timer::callAfterDelay (removeAfterMs, [owner, flying]
    {
        if (owner == nullptr || flying == nullptr)
            return;
        owner->removeChildComponent (flying.getComponent());
        delete flying.getComponent();
    });
}

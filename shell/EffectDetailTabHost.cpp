/*
 * Shows one borrowed view at a time, stretched over the whole page, and paints the background
 * behind it.
 */
#include "shell/EffectDetailTabHost.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
void EffectDetailTabHost::setContent (juce::Component* view)
{
    if (content.getComponent() == view)
        return;
    // The safe pointer reads null if the old view was already destroyed.
    if (auto* old = content.getComponent())
        removeChildComponent (old);
    content = view;
    if (view != nullptr)
    {
        addAndMakeVisible (*view);
        // Adding a child does not resize the host, so the layout is run by hand.
        resized();
    }
    repaint();
}

void EffectDetailTabHost::paint (juce::Graphics& g) { g.fillAll (::ThemePalette::instance().background.gradientEnd); }

void EffectDetailTabHost::resized()
{
    if (auto* view = content.getComponent())
        view->setBounds (getLocalBounds());
}
} // namespace Virodad

/*
 * Opens themed dialogs, either as windows of their own or embedded in a host component, and keeps
 * a list of those still open. Both launchers take over the content and return null when the result
 * is not a DialogWindow.
 */
#include "dialogs/DialogLaunch.h"

#include "widgets/GuardableDialogWindow.h"

namespace Virodad
{
juce::DialogWindow* launchThemedDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                        bool resizable, juce::Component* centreAround)
{
    return dynamic_cast<juce::DialogWindow*> (
        ThemedDialog::launchWindow (std::move (content), title, resizable, centreAround, 28));
}

juce::DialogWindow* launchThemedDialogInside (std::unique_ptr<juce::Component> content, const juce::String& title,
                                              juce::Component& host)
{
    auto* window = dynamic_cast<juce::DialogWindow*> (ThemedDialog::launchEmbedded (std::move (content), title, &host, 28));
    if (window == nullptr)
        return nullptr;
    // The size is fixed to the host from here on. In an 800 x 600 host, a 900 x 400 dialog becomes
    // 800 x 400 and sits at (0, 100).
    window->setResizable (false, false);
    const auto hostArea = host.getLocalBounds();
    auto area = window->getBounds();
    area.setSize (juce::jmin (area.getWidth(), hostArea.getWidth()), juce::jmin (area.getHeight(), hostArea.getHeight()));
    window->setBounds (area.withCentre (hostArea.getCentre()).constrainedWithin (hostArea));
    return window;
}

void recordOpenDialog (std::vector<juce::WeakReference<juce::Component>>& open, juce::Component* window)
{
    // Weak references turn null once their window is deleted; those are dropped first, even when
    // window is null.
    open.erase (std::remove_if (open.begin(), open.end(), [] (const auto& w) { return w.get() == nullptr; }), open.end());
    if (window != nullptr)
        open.emplace_back (window);
}
} // namespace Virodad

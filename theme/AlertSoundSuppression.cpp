/*
 * Silences alert sounds while at least one scope object is alive and counts them. Scopes may nest:
 * the outermost one clears the count on entry and logs a summary on exit if there was anything to
 * report.
 */
#include "theme/AlertSoundSuppression.h"

#include <typeinfo>

namespace
{
struct SuppressionState
{
    int suppressionDepth = 0;
    int suppressedBeepCount = 0;
    juce::String firstModalComponentDescription;
};

SuppressionState& suppression()
{
    static SuppressionState s;
    return s;
}
} // namespace

AlertSoundSuppressionScope::AlertSoundSuppressionScope()
{
    auto& s = suppression();
    if (s.suppressionDepth++ == 0)
    {
        s.suppressedBeepCount = 0;
        s.firstModalComponentDescription = {};
    }
}

AlertSoundSuppressionScope::~AlertSoundSuppressionScope()
{
    auto& s = suppression();
    // The depth is read before it drops, so 1 means the outermost scope is ending.
    if (s.suppressionDepth-- <= 1 && s.suppressedBeepCount != 0)
        juce::Logger::writeToLog ("[AlertSound] suppressed " + juce::String (s.suppressedBeepCount) +
                                  " modal-rejection beep(s) during a hosted plugin window build; modal component: " +
                                  s.firstModalComponentDescription);
}

bool shouldSuppressAlertSound()
{
    auto& s = suppression();
    if (s.suppressionDepth < 1)
        return false;
    // Just the first beep looks up the modal component; later ones add to the count.
    if (s.suppressedBeepCount++ == 0)
        s.firstModalComponentDescription = describeModalComponent();
    return true;
}

juce::String describeModalComponent()
{
    // Index 0 is the frontmost modal component.
    if (auto* modal = juce::Component::getCurrentlyModalComponent (0))
    {
        const auto name = modal->getName();
        return (name.isEmpty() ? juce::String ("(unnamed)") : name) + " [" + typeid (*modal).name() + "]" +
               " modalCount=" + juce::String (juce::Component::getNumCurrentlyModalComponents());
    }
    return "(none - unexpected, a modal input attempt implies one)";
}

#include "rack/AutomationLaneBinder.h"

#include "widgets/MappedKnob.h"

namespace Virodad
{
void AutomationLaneBinder::bind (juce::Component& root) const
{
    // Each callback holds its own copies: the binder may go once bind returns.
    // The index is asked at every call, so a knob acts on the track named then.
    auto index = trackIndex;
    if (toggleLane && index)
        MappedKnob::setAddTrackAutomationCallback (root, [p = prefix, index, f = toggleLane] (const juce::String& id) {
            if (const int t = index(); t >= 0)
                f (t, p + id);
        });
    if (addClipLane && index)
        MappedKnob::setAddClipAutomationCallback (root, [p = prefix, index, f = addClipLane] (const juce::String& id) {
            if (const int t = index(); t >= 0)
                f (t, p + id);
        });
    if (canAddClipLane && index)
        MappedKnob::setCanAddClipAutomationPredicate (root, [index, f = canAddClipLane] {
            const int t = index();
            return t >= 0 && f (t);
        });
    if (hasLane && index)
        MappedKnob::setHasAutomationPredicate (root, [p = prefix, index, f = hasLane] (const juce::String& id) {
            const int t = index();
            return t >= 0 && f (t, p + id);
        });
}
} // namespace Virodad

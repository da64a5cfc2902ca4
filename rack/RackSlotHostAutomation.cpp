// A built-in panel's knobs and the slot's automation: what the knob menus
// offer and what a moved knob records leave as the slot's rack intents.
#include "rack/RackSlotHost.h"

#include "widgets/MappedKnob.h"

namespace Virodad::Rack
{
bool RackSlotHost::needsWiring (const juce::Component& panelToWire)
{
    jassert (&panelToWire == panelKnobs.getRoot());
    const auto slot = getSlotRef();
    const auto signature = panelKnobs.signature();
    const int callbacks = (hasAutomationFor ? 1 : 0) | (isSelectedClipOnTrack ? 2 : 0);
    const bool differs = wiredPanel != &panelToWire || !(wiredPanelSlot == slot) || wiredKnobSignature != signature
                         || wiredCallbacks != callbacks;
    wiredPanel = &panelToWire;
    wiredPanelSlot = slot;
    wiredKnobSignature = signature;
    wiredCallbacks = callbacks;
    return differs;
}

void RackSlotHost::wireAudioPanelKnobs (juce::Component& panelRoot)
{
    wireAutomationIntents (panelRoot, automationPrefix());
    wiredKnobSignature = panelKnobs.signature(); // the mix and pan knobs have their ids now
}

void RackSlotHost::wireAutomationIntents (juce::Component& root, const juce::String& prefix)
{
    // Each knob holds the host and the prefix; the slot is read at the call.
    MappedKnob::setAddTrackAutomationCallback (root, [this, prefix] (const juce::String& id) {
        auto i = makeSlotIntent<AddAutomationIntent> (getSlotRef());
        i.parameterId = prefix + id;
        sendIntent (i);
    });
    MappedKnob::setAddClipAutomationCallback (root, [this, prefix] (const juce::String& id) {
        auto i = makeSlotIntent<AddAutomationIntent> (getSlotRef());
        i.parameterId = prefix + id;
        i.clipAutomation = true;
        sendIntent (i);
    });
    MappedKnob::setParameterChangeCallback (root, [this, prefix] (const juce::String& id, float value) {
        if (applyingViewModel || suppressKnobCallbacks)
            return;
        auto i = makeSlotIntent<RecordAutomationIntent> (getSlotRef());
        i.parameterId = prefix + id;
        i.value = value;
        sendIntent (i);
    });
    if (hasAutomationFor)
        MappedKnob::setHasAutomationPredicate (root, [this, prefix] (const juce::String& id) {
            return hasAutomationFor && hasAutomationFor (owner, prefix + id);
        });
    if (isSelectedClipOnTrack)
        MappedKnob::setCanAddClipAutomationPredicate (root, [this] {
            return isSelectedClipOnTrack && isSelectedClipOnTrack (owner);
        });
}
} // namespace Virodad::Rack

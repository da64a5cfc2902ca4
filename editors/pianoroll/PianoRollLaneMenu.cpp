// The lane selector of the piano roll: the target list, its searchable picker and the
// prompt that adds a numbered controller lane.
#include "editors/PianoRollContainer.h"
#include "Common/EffectTypeIds.h"

#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
// Keeps the list of targets the lane can show and switches the lane to the chosen one. New inputs
// rebuild laneTargets and then apply the current laneId again, or note velocity if that id is
// gone. The picker offers the same list; its entry for adding a controller opens a number prompt,
// whose result joins userControllers before the list is rebuilt. The list must be ready before
// setLaneTarget() runs, because the button text is looked up there.
void PianoRollContainer::setClipAutomationParameters (std::vector<LaneTargets::Parameter> params,
                                                      std::set<juce::String> withData,
                                                      std::map<juce::String, juce::String> extraTexts)
{
    if (!laneTargets.empty() && params == laneParams && withData == laneParamsWithData && extraTexts == laneExtraTexts)
        return;
    laneParams = std::move (params);
    laneParamsWithData = std::move (withData);
    laneExtraTexts = std::move (extraTexts);
    const auto remembered = laneId;
    laneTargets = LaneTargets::buildEntries (laneParams, laneParamsWithData, laneExtraTexts, userControllers);
    const bool kept = std::any_of (laneTargets.begin(), laneTargets.end(),
                                   [&remembered] (const LaneTargets::Entry& e) { return e.id == remembered; });
    setLaneTarget (kept ? remembered : ClipAutomationTargetIds::NoteVelocity);
}

void PianoRollContainer::setLaneTarget (const juce::String& id)
{
    // This id is an action in the picker, not a lane, so it must not become laneId.
    if (id == ClipAutomationTargetIds::MidiCcAdd)
        return;
    const auto mode = LaneTargets::laneModeFor (id);
    // The id itself serves as the button text when the list has no entry for it.
    juce::String label = id;
    for (const auto& e : laneTargets)
        if (e.id == id)
            label = e.label;
    if (mode == VelocityEditorComponent::controllerMode)
        lane.setControllerTargetId (id);
    laneId = id;
    laneSelector.setButtonText (label);
    lane.setMode (mode);
    lane.repaint();
}

std::vector<AutomationParamOption> PianoRollContainer::lanePickerOptions() const
{
    std::vector<AutomationParamOption> options;
    options.reserve (laneTargets.size());
    for (const auto& e : laneTargets)
    {
        AutomationParamOption o;
        o.id = e.id;
        o.name = e.label;
        o.group = e.group;
        o.highlighted = e.hasData;
        o.searchId = true; // the ids (cc numbers, effect slots) are searchable too
        o.subgroup = e.extra;
        options.push_back (std::move (o));
    }
    return options;
}

void PianoRollContainer::showClipAutomationParamPopup()
{
    // The picker may outlive the container, so its callback checks before using it.
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    auto picker = std::make_unique<AutomationParamSelectorComponent> (lanePickerOptions(), [safe] (const AutomationParamOption& chosen) {
        if (safe == nullptr)
            return;
        if (chosen.id == ClipAutomationTargetIds::MidiCcAdd)
            safe->promptForMidiCcLane();
        else
            safe->setLaneTarget (chosen.id);
    });
    SelectorComponentBase::launchCallOut (std::move (picker), laneSelector.getScreenBounds(), nullptr);
}

void PianoRollContainer::promptForMidiCcLane()
{
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    ThemedDialog::showTextInput (
        "MIDI CC lane", "Controller number (0-127):", juce::String (lastControllerEntered),
        [safe] (const juce::String& typed) {
            const auto text = typed.trim();
            // Cancels quietly on blank text or anything but digits, so "-1" and "1.5" add no lane.
            if (safe == nullptr || text.isEmpty() || !text.containsOnly ("0123456789"))
                return;
            // Long digit strings would overflow the parse; any of them is above 127.
            const auto digits = text.trimCharactersAtStart ("0");
            // "007" becomes 7, and "000" becomes empty text, which reads as 0. "200" passes
            // through and is limited to 127 in addMidiCcLane().
            safe->addMidiCcLane (digits.length() > 3 ? 127 : digits.getIntValue());
        },
        this);
}

void PianoRollContainer::addMidiCcLane (int controller)
{
    controller = juce::jlimit (0, 127, controller);
    lastControllerEntered = controller;
    // Controller 1 is not stored as a user controller, though the lane still switches to it below.
    if (controller != 1)
        userControllers.insert (controller);
    // With the list left filled, the unchanged inputs would make the next call return early and
    // the new controller would not appear.
    laneTargets.clear(); // rebuild from the same inputs
    setClipAutomationParameters (laneParams, laneParamsWithData, laneExtraTexts);
    setLaneTarget (LaneTargets::ccTargetId (controller));
}
} // namespace Virodad

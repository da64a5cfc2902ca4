// The lane selector of the piano roll: the target list, its menu and the
// prompt that adds a numbered controller lane.
#include "editors/PianoRollContainer.h"

#include "widgets/ThemedDialog.h"

namespace Virodad
{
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
    setLaneTarget (kept ? remembered : juce::String ("@note:velocity"));
}

void PianoRollContainer::setLaneTarget (const juce::String& id)
{
    if (id == "@midi:cc:add")
        return;
    const auto mode = LaneTargets::laneModeFor (id);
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

juce::PopupMenu PianoRollContainer::buildLaneMenu() const
{
    juce::PopupMenu menu;
    juce::String group;
    for (size_t i = 0; i < laneTargets.size(); ++i)
    {
        const auto& e = laneTargets[i];
        if (e.group != group)
        {
            group = e.group;
            menu.addSectionHeader (group);
        }
        auto text = e.extra.isNotEmpty() ? e.label + "  " + e.extra : e.label;
        juce::PopupMenu::Item item (e.hasData ? text + " *" : text);
        item.itemID = (int)i + 1;
        item.isTicked = e.id == laneId;
        menu.addItem (item);
    }
    return menu;
}

void PianoRollContainer::showClipAutomationParamPopup()
{
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    buildLaneMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&laneSelector), [safe] (int r) {
        if (safe == nullptr || r <= 0 || r > (int)safe->laneTargets.size())
            return;
        const auto id = safe->laneTargets[(size_t)r - 1].id;
        if (id == "@midi:cc:add")
            safe->promptForMidiCcLane();
        else
            safe->setLaneTarget (id);
    });
}

void PianoRollContainer::promptForMidiCcLane()
{
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    ThemedDialog::showTextInput (
        "MIDI CC lane", "Controller number (0-127):", juce::String (lastControllerEntered),
        [safe] (const juce::String& text) {
            if (safe != nullptr && text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 6)
                safe->addMidiCcLane (text.getIntValue());
        },
        this);
}

void PianoRollContainer::addMidiCcLane (int controller)
{
    controller = juce::jlimit (0, 127, controller);
    lastControllerEntered = controller;
    if (controller != 1)
        userControllers.insert (controller);
    laneTargets.clear(); // rebuild from the same inputs
    setClipAutomationParameters (laneParams, laneParamsWithData, laneExtraTexts);
    setLaneTarget (LaneTargets::ccTargetId (controller));
}
} // namespace Virodad

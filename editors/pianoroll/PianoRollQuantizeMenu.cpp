// The quantize button's label, tooltip and options menu.
#include "editors/PianoRollContainer.h"
#include "widgets/tutorial/TutorialPopupHost.h"

namespace Virodad
{
namespace
{
// Both lists hold percentages, and each number doubles as the low part of its menu id, so an entry
// must stay between 0 and 999 to keep its group's id range.
const int swingChoices[] = {50, 54, 58, 62, 66, 71, 75};
const int strengthChoices[] = {100, 90, 75, 50, 25};
} // namespace

// Applies the settings without calling onQuantizeSettingsChanged; only a menu choice reports a
// change.
void PianoRollContainer::setQuantizeSettings (const QuantizeSettings& settings)
{
    roll.setQuantizeOptions (settings);
    updateQuantizeButtonLabel();
}

void PianoRollContainer::updateQuantizeButtonLabel()
{
    // A value of 0 means the grid follows the snap, so the button then shows the plain word
    // instead of a grid size.
    const auto value = roll.getQuantizeSettings().value;
    quantizeButton.setButtonText (value == 0 ? juce::String ("Quantize") : "Q " + Quantize::gridValueLabel (value));
}

// Names the grid in force. An explicit value has its own label; a following grid is traced back
// from its length in beats to the snap division that gives that length.
juce::String PianoRollContainer::quantizeGridLabel() const
{
    const auto value = roll.getQuantizeSettings().value;
    if (value != 0)
        return Quantize::gridValueLabel (value);
    const auto step = roll.getEffectiveSnapBeats();
    const auto beatsPerBar = roll.beatsPerBar();
    int found = 0;
    // The first match wins, so where two ids come to the same length the earlier one in this list
    // gives the name; 13 is tried ahead of 12.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 14})
    {
        if (std::abs (snapDivisionToBeats (id, (double) beatsPerBar) - step) <= 1e-9)
        {
            found = id;
            break;
        }
    }
    // A gridStep of -1 is the adaptive snap. Its current step may match no listed division, and
    // then the label leaves the size out.
    if (roll.gridStep == -1.0)
        return "Follow Snap (Adaptive" + (found != 0 ? ", " + Quantize::gridValueLabel (found) : juce::String()) + ")";
    return "Follow Snap (" + Quantize::gridValueLabel (found) + ")";
}

juce::String PianoRollContainer::quantizeTooltip() const
{
    const auto& s = roll.getQuantizeSettings();
    juce::StringArray lines{"Quantize the selected notes (all notes if none are selected).",
                            "Grid value: " + quantizeGridLabel(),
                            "Quantize: " + Quantize::targetText (s.target),
                            "Strength: " + juce::String (s.strength) + "%",
                            "Swing: " + Quantize::swingLabel (s.swing),
                            "Use the arrow (or right-click) to change these settings."};
    return lines.joinIntoString ("\n");
}

// Each group has its own thousand and the remainder is the value: 75% strength is 3075 and 54
// swing is 4054. handleQuantizeMenuResult decodes the same ranges, so change both together.
juce::PopupMenu PianoRollContainer::buildQuantizeMenu() const
{
    const auto& s = roll.getQuantizeSettings();
    juce::PopupMenu grid;
    // While an explicit value is set, quantizeGridLabel() would return that value's name, so this
    // item then needs its plain text.
    grid.addItem (1000, s.value == 0 ? quantizeGridLabel() : juce::String ("Follow Snap"), true, s.value == 0);
    grid.addSeparator();
    for (const auto& preset : Quantize::gridPresets())
        if (preset.id != 1)
            grid.addItem (1000 + preset.id, preset.label, true, s.value == preset.id);

    juce::PopupMenu menu;
    menu.addSubMenu ("Grid value: " + quantizeGridLabel(), grid);
    menu.addSeparator();
    for (int t = 0; t < 4; ++t)
        menu.addItem (2000 + t, Quantize::targetText (t), true, s.target == t);
    menu.addSeparator();
    juce::PopupMenu strength;
    for (auto p : strengthChoices)
        strength.addItem (3000 + p, juce::String (p) + "%", true, s.strength == p);
    menu.addSubMenu ("Strength: " + juce::String (s.strength) + "%", strength);
    juce::PopupMenu swing;
    for (auto p : swingChoices)
        swing.addItem (4000 + p, Quantize::swingLabel (p), true, s.swing == p);
    menu.addSubMenu ("Swing: " + Quantize::swingLabel (s.swing), swing);
    menu.addSeparator();
    menu.addItem (5000, "Reset to defaults", !s.isDefault());
    return menu;
}

void PianoRollContainer::showQuantizeMenu (juce::Component* parent)
{
    auto options = TutorialPopupHost::adjustPopupMenuOptions (juce::PopupMenu::Options().withTargetComponent (&quantizeButton));
    if (parent != nullptr)
        options = options.withParentComponent (parent);
    // The menu answers asynchronously and the container may be gone by then; the SafePointer turns
    // null in that case and the result is dropped.
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    buildQuantizeMenu().showMenuAsync (options, [safe] (int result) {
        if (safe != nullptr)
            safe->handleQuantizeMenuResult (result);
    });
}

void PianoRollContainer::handleQuantizeMenuResult (int r)
{
    // JUCE reports 0 when the menu is dismissed without a choice.
    if (r <= 0)
        return;
    // A copy, because the comparison at the end needs the settings as they were before the roll is
    // changed.
    const auto before = roll.getQuantizeSettings();
    auto s = before;
    if (r == 5000)
        s = {};
    else if (r >= 1000 && r < 2000)
        s.value = r - 1000;
    else if (r >= 2000 && r < 3000)
    {
        // Targets run from 0 to 3, so 2004 to 2999 are ignored.
        if (r - 2000 > 3)
            return;
        s.target = r - 2000;
    }
    else if (r >= 3000 && r < 4000)
        s.strength = r - 3000;
    else if (r >= 4000 && r < 5000)
        s.swing = r - 4000;
    else
        return;
    roll.setQuantizeOptions (s);
    updateQuantizeButtonLabel();
    // Compares what the roll now holds, so picking the item already ticked notifies nobody.
    if (!(roll.getQuantizeSettings() == before) && onQuantizeSettingsChanged)
        onQuantizeSettingsChanged();
}
} // namespace Virodad

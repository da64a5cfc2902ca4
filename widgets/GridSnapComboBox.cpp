/*
 * Maps grid ids to steps in beats through one static table, which fills the menu, answers for the
 * current choice and is searched backwards to select a step. The bar entry has no fixed length, so
 * each lookup passes through snapDivisionToBeats with the current bar.
 */
#include "widgets/GridSnapComboBox.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
const std::vector<GridSnapComboBox::Entry>& GridSnapComboBox::entries()
{
    static const std::vector<Entry> list{
        {"Adaptive", -1.0, 14},   {"Off", 0.0, 1},         {"1/1", 0.0, 12},         {"1/2", 2.0, 13},
        {"1/4", 1.0, 11},         {"1/8", 0.5, 10},        {"1/8T", 1.0 / 3.0, 9},   {"1/16", 0.25, 6},
        {"1/16T", 1.0 / 6.0, 7},  {"1/32", 1.0 / 8.0, 5},  {"1/32T", 1.0 / 12.0, 4}, {"1/64", 1.0 / 16.0, 3},
        {"1/64T", 1.0 / 24.0, 2},
        {"", 0.25, 8}, // an older projects' id for 1/16, read but never offered
    };
    return list;
}

double snapDivisionToBeats (int id, double barBeats)
{
    // Handled before the search because the table holds 0 for this id. A bar of 3 beats gives 3,
    // and one of 0.5 is raised to 1.
    if (id == 12)
        return std::max (1.0, barBeats);
    for (const auto& e : GridSnapComboBox::entries())
        if (e.id == id)
            return e.beats;
    return 0.0;
}

GridSnapComboBox::GridSnapComboBox (AdaptiveEntry entry) : adaptive (entry == withAdaptiveEntry)
{
    const auto& list = entries();
    if (adaptive)
    {
        addItem (TRANS (list[0].text), list[0].id);
        addSeparator();
    }
    for (size_t i = 1; i < list.size(); ++i)
        if (*list[i].text != 0)
            addItem (list[i].text, list[i].id);
    // Starts on Adaptive, or on "1/4" without it, and tells no listener.
    setSelectedId (adaptive ? 14 : 11, juce::dontSendNotification);
    onChange = [this] {
        if (onSnapChanged)
            onSnapChanged (getSnapBeats());
    };
}

double GridSnapComboBox::beatsOf (const Entry& entry) const
{
    return snapDivisionToBeats (entry.id, beatsPerBar);
}

double GridSnapComboBox::getSnapBeats() const
{
    // Id 0 means nothing is selected; it reads as Adaptive where that is offered, else as Off.
    const int id = getSelectedId();
    if (id == 0)
        return adaptive ? -1.0 : 0.0;
    return snapDivisionToBeats (id, beatsPerBar);
}

bool GridSnapComboBox::selectSnapBeats (double beats, juce::NotificationType notification)
{
    // "1/1" is asked last: in a one-beat bar it must not stand in for "1/4".
    const auto& list = entries();
    // The first pass skips the bar entry and the second tries it alone. In a bar of 2 beats, 2.0
    // selects "1/2"; in one of 4 beats, 4.0 finds nothing until the second pass.
    for (bool bar : {false, true})
        for (size_t i = adaptive ? 0 : 1; i < list.size(); ++i)
            if (*list[i].text != 0 && (list[i].id == 12) == bar && std::abs (beatsOf (list[i]) - beats) <= 1e-9)
            {
                setSelectedId (list[i].id, notification);
                return true;
            }
    return false;
}
} // namespace Virodad

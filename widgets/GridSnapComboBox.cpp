#include "widgets/GridSnapComboBox.h"

#include <cmath>

namespace Virodad
{
const std::vector<GridSnapComboBox::Entry>& GridSnapComboBox::entries()
{
    static const std::vector<Entry> list{
        {"Adaptive", -1.0, 14},    {"Off", 0.0, 1},          {"1/64T", 1.0 / 24.0, 2}, {"1/64", 1.0 / 16.0, 3},
        {"1/32T", 1.0 / 12.0, 4},  {"1/32", 1.0 / 8.0, 5},   {"1/16T", 1.0 / 6.0, 7},  {"1/16", 0.25, 6},
        {"1/8T", 1.0 / 3.0, 9},    {"1/8", 0.5, 10},         {"1/4", 1.0, 11},         {"1/2", 2.0, 13},
        {"1/1", 4.0, 12},
    };
    return list;
}

GridSnapComboBox::GridSnapComboBox (bool withAdaptive) : adaptive (withAdaptive)
{
    const auto& list = entries();
    for (int i = adaptive ? 0 : 1; i < (int)list.size(); ++i)
        addItem (list[(size_t)i].text, list[(size_t)i].id);
    setSelectedId (adaptive ? 14 : 11, juce::dontSendNotification);
    onChange = [this] {
        if (onSnapChanged)
            onSnapChanged (getSnapBeats());
    };
}

double GridSnapComboBox::getSnapBeats() const
{
    for (const auto& e : entries())
        if (e.id == getSelectedId())
            return e.beats;
    return adaptive ? -1.0 : 0.0;
}

bool GridSnapComboBox::selectSnapBeats (double beats, juce::NotificationType notification)
{
    const auto& list = entries();
    for (int i = adaptive ? 0 : 1; i < (int)list.size(); ++i)
    {
        if (std::abs (list[(size_t)i].beats - beats) <= 1e-9)
        {
            setSelectedId (list[(size_t)i].id, notification);
            return true;
        }
    }
    return false;
}
} // namespace Virodad

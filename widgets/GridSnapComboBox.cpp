#include "widgets/GridSnapComboBox.h"

#include <cmath>

namespace Virodad
{
const std::vector<GridSnapComboBox::Entry>& GridSnapComboBox::entries()
{
    static const std::vector<Entry> list{
        {"Adaptive", -1.0},  {"Off", 0.0},           {"1/64T", 1.0 / 24.0}, {"1/64", 1.0 / 16.0},
        {"1/32T", 1.0 / 12.0}, {"1/32", 1.0 / 8.0},  {"1/16T", 1.0 / 6.0},  {"1/16", 0.25},
        {"1/8T", 1.0 / 3.0}, {"1/8", 0.5},           {"1/4", 1.0},          {"1/2", 2.0},
        {"1/1", 4.0},
    };
    return list;
}

GridSnapComboBox::GridSnapComboBox (bool withAdaptive) : adaptive (withAdaptive)
{
    const auto& list = entries();
    for (int i = adaptive ? 0 : 1; i < (int)list.size(); ++i)
        addItem (list[(size_t)i].text, i + 1);
    setSelectedId (adaptive ? 1 : 11, juce::dontSendNotification);
    onChange = [this] {
        if (onSnapChanged)
            onSnapChanged (getSnapBeats());
    };
}

double GridSnapComboBox::getSnapBeats() const
{
    const auto index = getSelectedId() - 1;
    const auto& list = entries();
    return index >= 0 && index < (int)list.size() ? list[(size_t)index].beats : (adaptive ? -1.0 : 0.0);
}

bool GridSnapComboBox::selectSnapBeats (double beats, juce::NotificationType notification)
{
    const auto& list = entries();
    for (int i = adaptive ? 0 : 1; i < (int)list.size(); ++i)
    {
        if (std::abs (list[(size_t)i].beats - beats) <= 1e-9)
        {
            setSelectedId (i + 1, notification);
            return true;
        }
    }
    return false;
}
} // namespace Virodad

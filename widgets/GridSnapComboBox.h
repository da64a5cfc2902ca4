#pragma once

// The snap choice of the note and lane editors: "Adaptive" (the step follows
// the zoom, -1 beats), "Off" and the straight and triplet steps up to a whole
// note. Reports the chosen step in beats. The item ids are the grid ids the
// arrangement's snap uses (14 "Adaptive", 1 "Off", 12 "1/1", ...), so a saved
// grid choice means the same in both editors. Message thread.

#include "widgets/ThemedComboBox.h"

#include <functional>

namespace Virodad
{
class GridSnapComboBox : public ThemedControls::ComboBox
{
public:
    explicit GridSnapComboBox (bool withAdaptive = true);

    // -1 for Adaptive, 0 for Off.
    double getSnapBeats() const;
    // Selects the entry of that step; false when none has it.
    bool selectSnapBeats (double beats, juce::NotificationType notification);

    std::function<void (double beats)> onSnapChanged;

    struct Entry
    {
        const char* text;
        double beats;
        int id;
    };
    static const std::vector<Entry>& entries(); // in menu order, Adaptive first

private:
    bool adaptive;
};
} // namespace Virodad

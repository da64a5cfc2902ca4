#pragma once

// The snap choice of the note and lane editors: "Adaptive" (the step follows
// the zoom, -1 beats), "Off" and the straight and triplet steps from a whole
// bar down. Reports the chosen step in beats. The item ids are the grid ids
// the arrangement's snap uses (14 "Adaptive", 1 "Off", 12 "1/1", ...), so a
// saved grid choice means the same in both editors. Message thread.

#include "widgets/ThemedComboBox.h"

#include <functional>

namespace Virodad
{
class GridSnapComboBox : public ThemedControls::ComboBox
{
public:
    // 1 asks for the "Adaptive" item first; any other value leaves it out.
    enum AdaptiveEntry
    {
        withoutAdaptiveEntry = 0,
        withAdaptiveEntry = 1
    };
    explicit GridSnapComboBox (AdaptiveEntry entry);

    // -1 for Adaptive, 0 for Off; "1/1" is one bar of beatsPerBar.
    double getSnapBeats() const;
    // Selects the entry of that step; false when none has it.
    bool selectSnapBeats (double beats, juce::NotificationType notification);

    std::function<void (double beats)> onSnapChanged;
    // The bar "1/1" stands for; its owner keeps it at least 1.
    double beatsPerBar = 4.0;

    struct Entry
    {
        const char* text;
        double beats; // 0 for "1/1", whose step is the bar
        int id;
    };
    // In menu order, Adaptive first; an entry without text is read, never offered.
    static const std::vector<Entry>& entries();
    double beatsOf (const Entry& entry) const;

private:
    bool adaptive;
};

// Beats of a grid id: -1 Adaptive, 0 Off or an unknown id, one bar of
// barBeats (at least 1) for "1/1". The one table the arrangement shares.
double snapDivisionToBeats (int id, double barBeats);
} // namespace Virodad

#pragma once

// The clock's upkeep of the two undo histories: one step cap across both
// (the oldest step goes first, whichever history holds it), a memory budget
// checked every 30 s, and the notice that the history changed. While a take
// or its count-in runs the trims are held, so the take's start entry stays
// where its discard expects it. Message thread.

#include "store/StateStore.h"

#include <functional>

namespace Virodad
{
class UndoMaintenance
{
public:
    // The plug-in gesture history as the upkeep sees it.
    struct GestureHistory
    {
        std::function<int()> undoCount, redoCount;
        std::function<juce::int64()> oldestUndoTime;
        std::function<int (int)> trimOldest;
    };

    struct Report
    {
        int trimmedByCap = 0;
        std::size_t trimmedByBudget = 0;
        bool budgetChecked = false;
        bool historyChanged = false;
        juce::String memoryText; // "12.3 MB" from 1 MiB on, else empty
        juce::String logLine, toastText;
    };

    static constexpr juce::int64 budgetIntervalMs = 30000;
    static constexpr juce::uint64 budgetBytes = 134217728; // 128 MiB
    static constexpr juce::uint64 budgetFloorEntries = 8;

    UndoMaintenance (VirodadStore::StateStore& store, GestureHistory gestures);

    void setTrimsHeld (bool held) noexcept { trimsHeld = held; }
    // Kept for tests: a read-out of the hold.
    bool areTrimsHeld() const noexcept { return trimsHeld; }

    Report run (juce::int64 nowMs);

    static juce::String memoryTextFor (juce::uint64 bytes);

private:
    int applyStepCap();

    VirodadStore::StateStore& store;
    GestureHistory gestures;
    bool trimsHeld = false;
    bool haveSeen = false;
    juce::uint64 seenRevision = 0;
    int seenGestureUndos = 0, seenGestureRedos = 0;
    juce::int64 lastBudgetCheckMs = 0;
};
} // namespace Virodad

/*
 * Trims the undo histories and reports what changed. Each run applies the shared step cap,
 * compares the histories with what the last run saw, and then, when the interval has passed, trims
 * the store to its memory budget. As the budget comes after the comparison, a change it makes can
 * show up there only on the next run.
 */
#include "shell/ops/UndoMaintenance.h"

namespace Virodad
{
UndoMaintenance::UndoMaintenance (VirodadStore::StateStore& s, GestureHistory g) : store (s), gestures (std::move (g))
{
}

int UndoMaintenance::applyStepCap()
{
    const auto cap = (int)store.getEntryLimit();
    int trimmed = 0;
    // Takes one step per pass, because the older side can change after each removal. With a cap of
    // 100, 70 gestures and 35 store steps take five passes.
    for (;;)
    {
        const int g = gestures.undoCount ? gestures.undoCount() : 0;
        const int s = (int)store.getUndoCount();
        if (g + s <= cap)
            break;
        // Both histories stamp their steps with wall-clock milliseconds.
        const bool gestureIsOlder = s == 0 || (g > 0 && gestures.oldestUndoTime() < store.getOldestUndoTime());
        const auto removed = gestureIsOlder ? (gestures.trimOldest ? gestures.trimOldest (1) : 0)
                                            : (int)store.trimOldestUndoEntries (1);
        // When nothing could be removed the counts stay the same, so going on would loop forever.
        if (removed <= 0)
            break;
        trimmed += removed;
    }
    return trimmed;
}

UndoMaintenance::Report UndoMaintenance::run (juce::int64 nowMs)
{
    Report report;
    if (!trimsHeld)
        report.trimmedByCap = applyStepCap();

    const auto revision = store.getHistoryRevision();
    const int undos = gestures.undoCount ? gestures.undoCount() : 0;
    const int redos = gestures.redoCount ? gestures.redoCount() : 0;
    // The first run reports a change whatever the counts are, since nothing has been seen yet.
    if (!haveSeen || revision != seenRevision || undos != seenGestureUndos || redos != seenGestureRedos)
    {
        report.historyChanged = true;
        haveSeen = true;
        seenRevision = revision;
        seenGestureUndos = undos;
        seenGestureRedos = redos;
    }

    // While trims are held the check time stays put, so an overdue check happens on the first run
    // after the hold ends.
    if (!trimsHeld && nowMs - lastBudgetCheckMs >= budgetIntervalMs)
    {
        lastBudgetCheckMs = nowMs;
        report.budgetChecked = true;
        report.trimmedByBudget = store.trimUndoToMemoryBudget (budgetBytes, budgetFloorEntries);
        // Read after the trim, so the log and the memory text tell what is left.
        const auto footprint = store.getHistoryFootprint();
        if (report.trimmedByBudget > 0)
        {
            const auto n = juce::String ((juce::int64)report.trimmedByBudget);
            report.logLine = "[UndoHistory] trimmed " + n + " oldest entries to fit the memory budget ("
                             + juce::String ((juce::int64)(footprint.estimatedBytes >> 20)) + " MB retained across "
                             + juce::String ((juce::int64)footprint.entryCount) + " entries after trim)";
            report.toastText = "Undo history trimmed: removed " + n + " oldest steps to fit the memory budget";
        }
        report.memoryText = memoryTextFor (footprint.estimatedBytes);
    }
    return report;
}

juce::String UndoMaintenance::memoryTextFor (juce::uint64 bytes)
{
    // The limit is one byte below 1 MiB: 1048576 bytes gives "1.0 MB", one byte less gives an
    // empty text.
    if (bytes <= 1048575)
        return {};
    return juce::String ((double)bytes / 1048576.0, 1) + " MB";
}
} // namespace Virodad

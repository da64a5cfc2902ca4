#include "effecteditors/SyncDivisionChoice.h"

EditorControls::Control& addSyncDivisionBox (EditorControls& controls, std::function<double()> read,
                                             std::function<void (double)> write)
{
    return controls.addCodedChoice ("Division", {"4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"},
                                    {1, 2, 4, 8, 16, 32, 64, 128}, 8, std::move (read), std::move (write));
}

void addTempoSyncControls (EditorControls& controls, bool& tempoSync, int& syncDivision, std::function<void()> relayout)
{
    controls.addToggle ("Sync", [&tempoSync] { return tempoSync ? 1.0 : 0.0; },
                        [&tempoSync, relayout] (double v) {
                            tempoSync = v >= 0.5;
                            if (relayout)
                                relayout();
                        });
    addSyncDivisionBox (controls, [&syncDivision] { return syncDivision; },
                        [&syncDivision] (double v) { syncDivision = (int) v; })
        .shownWhen = [&tempoSync] { return tempoSync; };
}

EditorControls::Control& addLongSyncDivisionBox (EditorControls& controls, std::function<double()> read,
                                                 std::function<void (double)> write)
{
    return controls.addCodedChoice ("Division",
                                    {"64 bar", "32 bar", "16 bar", "8 bar", "4 bar", "2 bar", "1 bar", "1/2", "1/4",
                                     "1/8", "1/16", "1/32"},
                                    {-4, -3, -2, -1, 1, 2, 4, 8, 16, 32, 64, 128}, 8, std::move (read), std::move (write));
}

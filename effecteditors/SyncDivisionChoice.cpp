#include "effecteditors/SyncDivisionChoice.h"

EditorControls::Control& addSyncDivisionBox (EditorControls& controls, std::function<double()> read,
                                             std::function<void (double)> write)
{
    return controls.addCodedChoice ("Division", {"4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"},
                                    {1, 2, 4, 8, 16, 32, 64, 128}, 8, std::move (read), std::move (write));
}

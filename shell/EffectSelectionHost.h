#pragma once

#include <functional>

// The shell's host of the effect selection: which chain the rack, the effect
// pickers and the "EQ" tab act on (the master's or the selected track's), and
// the shell routines that follow a switch between them. Holds callbacks only;
// message thread.
class EffectSelectionHost
{
public:
    struct Callbacks
    {
        // Whether the rack shows the master chain now.
        std::function<bool()> presenterFlag;
        // Stores the choice and shows that rack.
        std::function<void (bool master)> showMasterRack;
        // The follow-ups of a switch.
        std::function<void()> refreshRackTab, refreshEqTab, refreshInstrumentOutputs;
    };

    explicit EffectSelectionHost (Callbacks callbacks);

    bool showsMaster() const;
    // A switch to the master's chain or back to the selected track's; the
    // same choice again changes nothing.
    void selectMaster (bool master);

private:
    Callbacks callbacks;
};

#include "effecteditors/SyncDivisionChoice.h"
#include "widgets/SyncButton.h"

namespace
{
using DivisionBoxAdder = EditorControls::Control& (*) (EditorControls&, std::function<double()>, std::function<void (double)>);

struct SyncPair
{
    EditorControls::Control& toggle;
    EditorControls::Control& box;
};

SyncPair addSyncPair (EditorControls& controls, bool& tempoSync, int& syncDivision, std::function<void()> relayout,
                      DivisionBoxAdder addBox, bool instrumentLook)
{
    auto read = [&tempoSync] { return tempoSync ? 1.0 : 0.0; };
    auto write = [&tempoSync, relayout] (double v) {
        tempoSync = v >= 0.5;
        if (relayout)
            relayout();
    };
    auto& toggle = instrumentLook ? controls.addInstrumentToggle ("Sync", read, write) : controls.addToggle ("Sync", read, write);
    auto& box = addBox (controls, [&syncDivision] { return syncDivision; },
                        [&syncDivision] (double v) { syncDivision = (int) v; });
    box.shownWhen = [&tempoSync] { return tempoSync; };
    Virodad::configureSyncButton (*toggle.toggle);
    return {toggle, box};
}
} // namespace

void addTempoSyncControls (EditorControls& controls, bool& tempoSync, int& syncDivision, std::function<void()> relayout)
{
    const auto pair = addSyncPair (controls, tempoSync, syncDivision, std::move (relayout), setupSyncDivisionCombo, true);
    if (pair.toggle.toggle->getTooltip().isEmpty())
        pair.toggle.toggle->setTooltip ("Lock the rate to the project tempo instead of setting it in hertz.");
}

void addLongTempoSyncControls (EditorControls& controls, bool& tempoSync, int& syncDivision, std::function<void()> relayout)
{
    const auto pair = addSyncPair (controls, tempoSync, syncDivision, std::move (relayout), setupSyncDivisionCombo, true);
    pair.toggle.toggle->setTooltip ("Lock the rate to the project tempo instead of setting it in hertz.");
    // The box takes the rate knob's place and its caption.
    pair.box.label->setText ("Rate", juce::dontSendNotification);
}

EditorControls::Control& setupSyncDivisionCombo (EditorControls& controls, std::function<double()> read,
                                                 std::function<void (double)> write)
{
    auto& box = controls.addCodedChoice ("Division",
                                         {"64 bar", "32 bar", "16 bar", "8 bar", "4 bar", "2 bar", "1 bar", "1/2", "1/4",
                                          "1/8", "1/16", "1/32"},
                                         {-4, -3, -2, -1, 1, 2, 4, 8, 16, 32, 64, 128}, 8, std::move (read), std::move (write));
    if (box.combo->getTooltip().isEmpty())
        box.combo->setTooltip ("The note value one cycle lasts while Sync is on.");
    return box;
}

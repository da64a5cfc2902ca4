/*
 * Binds a toggle and a combo box to two record fields through read and write lambdas. The lambdas
 * hold the fields by reference, so the record must outlive the controls. Both public builders go
 * through addSyncPair and differ in the tooltip and caption they set on the returned pair.
 */
#include "effecteditors/SyncDivisionChoice.h"
#include "realtime/RelaxedValue.h"
#include "widgets/SyncButton.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/ValueTexts.h"

namespace
{
using DivisionBoxAdder = EditorControls::Control& (*) (EditorControls&, std::function<double()>, std::function<void (double)>);

struct SyncPair
{
    EditorControls::Control& toggle;
    EditorControls::Control& box;
};

template <typename Flag, typename Division>
SyncPair addSyncPair (EditorControls& controls, Flag& tempoSync, Division& syncDivision, std::function<void()> relayout,
                      DivisionBoxAdder addBox, bool instrumentLook)
{
    auto read = [&tempoSync] { return tempoSync ? 1.0 : 0.0; };
    // The flag changes before relayout runs, so a layout that asks shownWhen already sees the new
    // state. An empty callback is allowed.
    auto write = [&tempoSync, relayout] (double v) {
        tempoSync = v >= 0.5;
        if (relayout)
            relayout();
    };
    auto& toggle = instrumentLook ? controls.addInstrumentToggle ("Sync", read, write) : controls.addToggle ("Sync", read, write);
    auto& box = addBox (controls, [&syncDivision] { return (double) (int) syncDivision; },
                        [&syncDivision] (double v) { syncDivision = (int) v; });
    box.shownWhen = [&tempoSync] { return (bool) tempoSync; };
    // The toggle's reference is used here and by the callers after the box was added, so adding a
    // control must not move the earlier ones in memory.
    Virodad::configureSyncButton (*toggle.toggle);
    return {toggle, box};
}
} // namespace

template <typename Flag, typename Division>
void addTempoSyncControls (EditorControls& controls, Flag& tempoSync, Division& syncDivision, std::function<void()> relayout)
{
    const auto pair = addSyncPair (controls, tempoSync, syncDivision, std::move (relayout), setupSyncDivisionCombo, true);
    // A tooltip that is already set by now is kept; the long variant below replaces it.
    if (pair.toggle.toggle->getTooltip().isEmpty())
        pair.toggle.toggle->setTooltip ("Lock the rate to the project tempo instead of setting it in hertz.");
}

template <typename Flag, typename Division>
void addLongTempoSyncControls (EditorControls& controls, Flag& tempoSync, Division& syncDivision,
                               std::function<void()> relayout)
{
    const auto pair = addSyncPair (controls, tempoSync, syncDivision, std::move (relayout), setupSyncDivisionCombo, true);
    pair.toggle.toggle->setTooltip ("Lock the rate to the project tempo instead of setting it in hertz.");
    // The box takes the rate knob's place and its caption.
    pair.box.label->setText ("Rate", juce::dontSendNotification);
}

// The template bodies live in this .cpp, so a caller with another pair of field types needs its
// own instantiation here or it fails to link. The long variant is built for RelaxedValue fields
// only.
template void addTempoSyncControls (EditorControls&, bool&, int&, std::function<void()>);
template void addTempoSyncControls (EditorControls&, Virodad::RelaxedValue<bool>&, Virodad::RelaxedValue<int>&,
                                    std::function<void()>);
template void addLongTempoSyncControls (EditorControls&, Virodad::RelaxedValue<bool>&, Virodad::RelaxedValue<int>&,
                                        std::function<void()>);

EditorControls::Control& setupSyncDivisionCombo (EditorControls& controls, std::function<double()> read,
                                                 std::function<void (double)> write)
{
    auto box = std::make_unique<Virodad::ThemedControls::ComboBox> ("Division");
    Virodad::populateSyncDivisionCombo (*box, 8, 8);
    // An old stored code 3 means one bar.
    auto readCode = [read = std::move (read)] { const double v = read ? read() : 8.0; return v == 3.0 ? 4.0 : v; };
    // The change from 3 to 4 applies to reading only: a stored 3 stays in the record until the box
    // writes a new code. An empty read function yields 8.
    return controls.addCodedChoiceBox (std::move (box), Virodad::syncDivisionItemIds(), 8, std::move (readCode),
                                       std::move (write));
}

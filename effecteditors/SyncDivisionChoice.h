#pragma once

#include "widgets/EditorControls.h"

// The division box of the tempo-synced rate knobs (Pan2D, Pan3D, Viber):
// items carry the division codes the states store; an unknown code shows 8.
EditorControls::Control& addSyncDivisionBox (EditorControls& controls, std::function<double()> read,
                                             std::function<void (double)> write);

// The sync toggle and the division box of a tempo-synced rate, bound to the
// record's two fields; the box shows only while synced, and a toggle lays the
// panel out again (the rate knob and the box trade places).
void addTempoSyncControls (EditorControls& controls, bool& tempoSync, int& syncDivision, std::function<void()> relayout);

// The long list of the LFO effects (J-Chorus, Phaser): 64 bars down to 1/32,
// with the bar counts' negative codes; an unknown code shows 8 ("1/2").
EditorControls::Control& setupSyncDivisionCombo (EditorControls& controls, std::function<double()> read,
                                                 std::function<void (double)> write);

// The same for the LFO effects (J-Chorus, Phaser): the long division list in
// the rate knob's place under the caption "Rate", with the two tooltips.
void addLongTempoSyncControls (EditorControls& controls, bool& tempoSync, int& syncDivision, std::function<void()> relayout);

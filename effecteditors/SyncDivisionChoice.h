#pragma once

#include "widgets/EditorControls.h"

// The sync toggle and the division box of a tempo-synced rate (Pan2D, Pan3D,
// Viber), bound to the record's two fields; "Sync" is a text toggle in the
// instrument-button look. The box shows only while synced, and a toggle lays
// the panel out again (the rate knob and the box trade places). Built for
// plain fields and for a processor record's RelaxedValue fields.
template <typename Flag, typename Division>
void addTempoSyncControls (EditorControls& controls, Flag& tempoSync, Division& syncDivision, std::function<void()> relayout);

// The division box of every tempo-synced rate: 64 bars down to 1/32, with the
// bar counts' negative codes; an unknown code shows 8 ("1/2").
EditorControls::Control& setupSyncDivisionCombo (EditorControls& controls, std::function<double()> read,
                                                 std::function<void (double)> write);

// The same for the LFO effects (J-Chorus, Phaser): the long division list in
// the rate knob's place under the caption "Rate", with the two tooltips; "Sync"
// is a text toggle in the instrument-button look.
template <typename Flag, typename Division>
void addLongTempoSyncControls (EditorControls& controls, Flag& tempoSync, Division& syncDivision,
                               std::function<void()> relayout);

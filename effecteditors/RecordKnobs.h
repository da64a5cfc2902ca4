#pragma once

#include "widgets/EditorControls.h"

// Knobs bound to one float (plain or RelaxedValue) of a state record: fractions shown in percent, or
// values shown as they are stored.
template <typename Record, typename Field>
EditorControls::Control& addPercentKnob (EditorControls& controls, Record& record, const char* name,
                                         Field Record::*field, double defaultPercent, double maxPercent = 100.0)
{
    return controls.addKnob (name, 0.0, maxPercent, defaultPercent, "%", 0,
                             [&record, field] { return (float) (record.*field) * 100.0; },
                             [&record, field] (double v) { record.*field = (float) (v / 100.0); });
}

template <typename Record, typename Field>
EditorControls::Control& addValueKnob (EditorControls& controls, Record& record, const char* name, Field Record::*field,
                                       double min, double max, double defaultValue, const char* suffix, int decimals)
{
    return controls.addKnob (name, min, max, defaultValue, suffix, decimals, [&record, field] { return (double) (float) (record.*field); },
                             [&record, field] (double v) { record.*field = (float) v; });
}

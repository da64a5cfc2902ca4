#include "effecteditors/Pan3DInternalEffect.h"

#include "effecteditors/RecordKnobs.h"
#include "effecteditors/SyncDivisionChoice.h"

Pan3DInternalEffect::Pan3DInternalEffect() : AudioRecordEditor ("pan3d")
{
    rowColumns = 2;
    columns = 4;
    auto& c = parts.controls;
    using S = Pan3DState;
    c.addChoice ("Mode", {"Orbit", "Weave", "Rise", "Ping-Pong", "Figure-8", "Swing", "Scatter", "Carousel", "Drift"},
                 [this] { return record.preset; }, [this] (double v) { record.preset = juce::jlimit (0, 8, (int) v); });
    c.addToggle ("Mono Input", [this] { return record.monoInput ? 1.0 : 0.0; },
                 [this] (double v) { record.monoInput = v >= 0.5; });
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { resized(); });
    addValueKnob (c, record, "Speed", &S::speed, 0.01, 10.0, 0.1, " Hz", 2).shownWhen = [this] { return !record.tempoSync; };
    c.addKnob ("Strength", 0.0, 100.0, 100.0, " %", 0, [this] { return record.strength * 100.0; },
               [this] (double v) { record.strength = (float) (v / 100.0); });
    setState (getDefaultState());
}

#include "effecteditors/ViberInternalEffect.h"

#include "effecteditors/RecordKnobs.h"
#include "effecteditors/SyncDivisionChoice.h"

ViberInternalEffect::ViberInternalEffect() : AudioRecordEditor ("viber")
{
    rowColumns = 2;
    columns = 3;
    auto& c = parts.controls;
    using S = UniVibeState;
    c.addButtons ("Mode", {"Chorus", "Vibrato"}, [this] { return record.mode == 1 ? 1.0 : 0.0; },
                  [this] (double v) { record.mode = (int) v == 1 ? 1 : 0; });
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { resized(); });
    addValueKnob (c, record, "Rate", &S::speed, 0.5, 8.0, 3.0, " Hz", 1).shownWhen = [this] { return !record.tempoSync; };
    addPercentKnob (c, record, "Depth", &S::depth, 70);
    addPercentKnob (c, record, "Intensity", &S::intensity, 50);
    addPercentKnob (c, record, "Stereo Width", &S::stereoWidth, 30);
    addPercentKnob (c, record, "Volume", &S::volume, 70);
    addPercentKnob (c, record, "Vintage", &S::vintage, 0);
    setState (getDefaultState());
}

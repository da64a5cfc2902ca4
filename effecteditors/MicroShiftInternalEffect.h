#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/MicroShiftState.h"

// "microshift": eight knobs; "enabled" follows the slot's mute.
class MicroShiftInternalEffect : public AudioRecordEditor<MicroShiftState>
{
public:
    MicroShiftInternalEffect();

protected:
    bool mirrorsEnabled() const override { return true; }
};

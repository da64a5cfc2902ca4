#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/Pan3DState.h"

// "pan3d": the motion path, its rate free or synced, strength and mono
// input; "enabled" follows the slot's mute.
class Pan3DInternalEffect : public AudioRecordEditor<Pan3DState>
{
public:
    Pan3DInternalEffect();

protected:
    bool mirrorsEnabled() const override { return true; }
};

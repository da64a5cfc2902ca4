#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/VinylState.h"

// "vinyl": the speed type, "New copy" (a new seed) and six knobs; "enabled"
// follows the slot's mute and is reported at once.
class VinylInternalEffect : public AudioRecordEditor<VinylState>
{
public:
    VinylInternalEffect();

protected:
    bool mirrorsEnabled() const override { return true; }
    bool publishesMirroredEnabled() const override { return true; }
};

#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/UniVibeState.h"

// "viber": chorus or vibrato, the photocell sweep's rate free or synced.
class ViberInternalEffect : public AudioRecordEditor<UniVibeState>
{
public:
    ViberInternalEffect();
};

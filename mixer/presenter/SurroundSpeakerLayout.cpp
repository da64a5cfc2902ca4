/*
 * Looks up the table row for a sanitised layout id and copies each non-LFE channel's angles, so
 * positions in the result need not match channel numbers.
 */
#include "mixer/presenter/SurroundSpeakerLayout.h"

#include "engine/master/MasterLayoutTable.h"

namespace Virodad::Mixer
{
SurroundSpeakerLayout surroundSpeakerLayout (int masterLayoutId)
{
    const auto& row = masterLayoutInfo (sanitizeMasterLayout (masterLayoutId));
    SurroundSpeakerLayout out;
    out.hasHeight = row.hasHeight;
    for (int c = 0; c < (int)row.channelCount; ++c)
        if (!row.speakers[(size_t)c].isLfe)
            out.speakers.push_back ({row.speakers[(size_t)c].azimuth, row.speakers[(size_t)c].elevation});
    return out;
}
} // namespace Virodad::Mixer

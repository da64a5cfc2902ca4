/*
 * Gives null when the track has no beats engine or another kind.
 */
#include "engine/beats/KitBeatsEngine.h"

#include "engine/Track.h"

KitBeatsEngine* kitBeatsEngineOf (const Track& track) noexcept
{
    return dynamic_cast<KitBeatsEngine*> (track.beatsEngine);
}

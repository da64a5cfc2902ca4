#pragma once

// A beats clip described for the songwriting partner: a summary line and its
// rows with their hits, read from the clip's three pattern texts and the
// drum track's kit. Pure; message thread in practice.

#include "store/ContentState.h"
#include "store/TrackState.h"
#include "widgets/ChatMessageText.h"

namespace Virodad
{
WhatsAppChat::Attachment describeBeatsClip (const VirodadStore::ContentState& clip,
                                            const VirodadStore::TrackState& track);
} // namespace Virodad

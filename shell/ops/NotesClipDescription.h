#pragma once

// A notes clip described for the songwriting partner: its name, length and
// note count, with the notes themselves. Pure; message thread in practice.

#include "store/ContentState.h"
#include "widgets/ChatMessageText.h"

namespace Virodad
{
WhatsAppChat::Attachment describeNotesClip (const VirodadStore::ContentState& clip);
} // namespace Virodad

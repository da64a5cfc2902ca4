#include "editors/AppClipboard.h"

void AppClipboard::markAsTrackContent()
{
    kind = 1;
    notes.clear();
}

void AppClipboard::clear()
{
    kind = 0;
    notes.clear();
    notesReference = 0.0;
    effectSlots.clear();
    midiEffectSlots.clear();
}

AppClipboard& appClipboard()
{
    static AppClipboard clipboard;
    return clipboard;
}

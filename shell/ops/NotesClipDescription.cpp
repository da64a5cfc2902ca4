#include "shell/ops/NotesClipDescription.h"

namespace Virodad
{
WhatsAppChat::Attachment describeNotesClip (const VirodadStore::ContentState& clip)
{
    WhatsAppChat::Attachment a;
    a.kind = 0;
    a.label = clip.name.isNotEmpty() ? clip.name : juce::String ("MIDI clip");
    a.contentId = clip.id;
    a.clipLengthBeats = clip.lengthBeats;
    a.notesData = clip.notesData;
    // Data that is not an array counts as 0 notes, but is still passed on in notesData.
    const int notes = clip.notesData.isArray() ? clip.notesData.size() : 0;
    a.detail = juce::String (clip.lengthBeats, 1) + " beats, " + juce::String (notes) + (notes == 1 ? " note" : " notes");
    return a;
}
} // namespace Virodad

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What chat messages carry and how their text is set: the attachment record
// and its JSON reading, the kinds' short labels and colours, and the light rich text of a bubble. Reads outside input (a
// collaborator's JSON and text); message thread.
namespace Virodad::WhatsAppChat
{
struct Attachment
{
    int kind = 0; // 0 MIDI clip, 1 beats clip, 2 sample clip, 3 clip, 4 track, 5 instrument, 6 effect, 7 lyrics
    juce::String label, detail;
    juce::int64 contentId = 0, trackId = 0;
    juce::String effectUid, lyricsText, filePath;
    juce::var notesData;
    double clipLengthBeats = 0.0;
    juce::String beatsKitName;
    int beatsNumSteps = 0;
    juce::var beatsRows;
};

// A value that is not an object gives the default attachment.
// Only tests call it: no chat view reads attachments from JSON yet; kept as that reader.
Attachment attachmentFromVar (const juce::var& v);
juce::String attachmentKindLabel (int kind);
juce::Colour attachmentKindColour (int kind);

// The light rich text of a message: "- " and "* " bullets, "#", "##" and
// "###" headings, "**bold**" spans; laid out for the width.
juce::TextLayout formatMessageText (const juce::String& text, float maxWidth, juce::Colour colour, float fontHeight);
} // namespace Virodad::WhatsAppChat

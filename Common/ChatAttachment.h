#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The record a chat message carries for each attachment, and its reading from
// a collaborator's JSON. Kept below the session and the chat views, which both
// read it. Reads outside input.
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
Attachment attachmentFromVar (const juce::var& v);
// One record per element of an "attachments" array, in order; none when it is not an array.
std::vector<Attachment> attachmentsFromVar (const juce::var& array);
} // namespace Virodad::WhatsAppChat

#pragma once

// The pure parts of the start-up step after the window shows: the version key
// of the shipped first song, where it is looked for, which copy of it loads,
// and the texts of the previous run's crash report offer. Message thread.

#include <juce_core/juce_core.h>

namespace Virodad::StartupSteps
{
// "1.4.2" gives "1.4", "7" gives "7", "" gives "".
juce::String firstSongVersionKey (const juce::String& version);

// Where "Projects/FirstSong.kelv" is looked for, in order: four folders above
// the executable's, the installation folder (when known), the working folder,
// the executable's folder.
juce::Array<juce::File> firstSongSearchFolders();
// The first folder's "Projects/FirstSong.kelv" that exists; none gives an empty file.
juce::File findShippedFirstSong (const juce::Array<juce::File>& folders);

struct FirstSongChoice
{
    juce::File file;
    bool copied = false; // the user's copy, which becomes the project's path
};
// The user's copy in the projects folder: "FirstSong.kelv", else (taken by
// other content) "FirstSong <key>.kelv", else "FirstSong <key> (2).kelv", (3)...;
// an identical copy is used as it stands. Without a usable folder or when the
// copy fails, the shipped file itself, not copied (and a log line says so).
FirstSongChoice chooseFirstSongCopy (const juce::File& shipped, const juce::File& projectsFolder,
                                     const juce::String& key, juce::String& logLine);

// The offer's text, line by line; the last action only when there is one.
juce::String crashOfferText (const juce::File& report, const juce::File& folder, const juce::String& lastAction);
// After a failed send: where the report still is.
juce::String crashNotSentText (const juce::File& report);
} // namespace Virodad::StartupSteps

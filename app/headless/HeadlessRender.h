#pragma once

#include "sync/LoadIssue.h"

#include <juce_core/juce_core.h>

namespace Virodad::HeadlessRender
{
// What the command line of a headless command asks for.
struct CommandOptions
{
    int commandCode = 0; // 1 help, 2 render, 3 rendertracks, 4 inspect / dump-state
    juce::String commandName;
    juce::File projectFile;
    juce::File outputFile;
    juce::File outputFolder;
    juce::String baseName;
    int format = 0; // 0 WAV, 1 FLAC, 2 MP3
    bool formatGiven = false;
    double sampleRate = 44100.0;
    int bitDepth = 24;
    int mp3BitRate = 320000;
    double startSeconds = -1.0;
    double endSeconds = -1.0;
    bool progressLines = true;
    bool dither = true;
    juce::String fold = "none";
    bool processEnds = false; // the program's own command: the process ends after it
};

// The index of the headless command when the first argument other than
// "--verbose" names one, else -1.
int findCommandIndex (const juce::StringArray& arguments);
bool hasHeadlessCommand (const juce::StringArray& arguments);

// Runs the command and returns the process exit code (0 success, 1 failure).
// `processEnds`: nothing runs after it, so a render's memory may be given
// back before its teardown.
int run (const juce::StringArray& arguments, bool processEnds = false);

bool parseArguments (const juce::StringArray& arguments, CommandOptions& options, juce::String& error);
bool parseCommandOptions (const juce::StringArray& arguments, int& index, CommandOptions& options,
                          juce::String& error);
juce::String usageText();
void printUsage();

int renderProject (const CommandOptions& options);
int renderTracks (const CommandOptions& options);
int inspectProject (const CommandOptions& options);

juce::String formatExtension (int format);

// The progress callback's decision: the percentage to print for `fraction`,
// given the last one printed (starting at -10), or -1 to print nothing: 0 for
// the first call before the start, then a value at least ten points above the
// last, and 100 at every call from the end on.
int progressValueToPrint (double fraction, int lastPrinted);

// "Lead Synth!" -> "Lead_Synth"; nothing usable -> "track".
juce::String cleanFileNamePart (const juce::String& text);
} // namespace Virodad::HeadlessRender

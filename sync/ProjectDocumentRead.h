#pragma once

#include "store/AppState.h"
#include "sync/LoadIssue.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The highest project file format version this build reads.
constexpr int currentProjectFileVersion = 1;

// The failure of a text that is no JSON (callers with a text of their own match it).
constexpr const char* projectJsonParseFailure = "Failed to parse JSON.";

// A project file's text read into a state, before anything reaches the engine.
struct ProjectDocument
{
    juce::var root;       // paths already resolved against the file's folder
    AppState state;       // selections cleared, legacy colours applied
    juce::var plugins;    // the "plugins" section (anything), keyed by the tracks' positions
    int namedPlugins = 0; // hosted instruments and effects the tracks name
    int savedPlugins = 0; // entries of "plugins" that a track can take
};

// Fails, with the message a user sees, when the text is no JSON, names no
// "version" or a newer one; anything else reads as far as it can, problems
// going to `issues` (may be null).
juce::Result readProjectDocument (const juce::String& text, const juce::File& file,
                                  ProjectPersistence::LoadIssueList* issues, bool applyLegacyTrackColors,
                                  ProjectDocument& out);
} // namespace VirodadStore

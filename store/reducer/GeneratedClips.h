#pragma once

// Recomputing the notes of a generated (drummer or bassist) clip from its
// settings, the project's meter, scale and harmony, and the clips around it.

#include "store/AppState.h"

namespace VirodadStore
{
// Sanitises the content's generatorState and replaces its notesData; nothing
// else of the content changes. A content without a known generator type is left
// alone. previous is the state before the action; project the new project part.
void regenerateGeneratedContent (ContentState& content, juce::int64 contentId, const AppState& previous,
                                 const ProjectState& project);

// The accents of the note clips that overlap a drummer clip (on its track, or on
// every track when "contextSource" is 1): void, or {"slots": 16 weights 0..1}.
juce::var buildDrummerContext (const AppState& previous, juce::int64 contentId, const ContentState& content,
                               const juce::var& settings);
} // namespace VirodadStore

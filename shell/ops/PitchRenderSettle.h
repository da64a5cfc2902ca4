#pragma once

// Pitch corrections still rendering when a track is frozen or bounced: they
// are rendered first, behind a progress window, so the offline render hears
// the corrected audio.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AppShell;

namespace VirodadStore
{
class ContentRepository;
}

namespace Virodad
{
// The repository to settle, looked up again when the job ends (null: gone).
using PitchRepositoryLookup = std::function<VirodadStore::ContentRepository*()>;

// The shell's clip repository, looked up through a guard that outlives it.
PitchRepositoryLookup pitchRepositoryOf (AppShell& shell);

// Message thread. True when no clip's pitch render is pending: the caller goes
// on at once. Otherwise false: a job renders the pending clips on its own
// thread, the repository adopts them on the message thread, and `then` runs
// (not after a cancel; the clips left then go back to the background worker).
bool pitchRendersSettled (const PitchRepositoryLookup& lookup, juce::Component* parent, std::function<void()> then);
} // namespace Virodad

#pragma once

// The project's notes and beats clips kept as clip files in the storage's
// "Clips" folder: a signature over the archived fields skips passes where no
// clip changed, a per-clip fingerprint rewrites only changed clips, and each
// clip keeps its file and archive id until the storage is reset. Files are
// never deleted here. Message thread.

#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace Virodad
{
// Over every notes and beats clip in id order: id, name, start, length,
// kind, and the notes or the step texts. Only equality matters.
juce::uint64 clipArchiveSignature (const VirodadStore::AppState& state);

class ClipArchive
{
public:
    struct Written
    {
        juce::String archiveId, clipName, kindName;
        juce::int64 contentId = 0;
        juce::File file;
    };

    // The "Clips" folder, or an empty file when the storage cannot be prepared.
    std::function<juce::File()> clipsFolder;
    std::function<void (const Written&)> onWritten;
    // Code, summary, details, source of a failed write.
    std::function<void (const juce::String&, const juce::String&, const juce::String&, const juce::String&)> onWriteFailed;

    void persist (const VirodadStore::AppState& state);
    void persistClip (const VirodadStore::ContentState& clip);
    void reset();

    int getWriteCount() const noexcept { return writes; }
    juce::File fileFor (juce::int64 contentId) const;

private:
    std::map<juce::int64, juce::String> fingerprints;
    std::map<juce::int64, juce::File> files;
    std::map<juce::int64, juce::String> archiveIds;
    juce::uint64 signature = 0;
    bool signatureValid = false;
    int writes = 0;
};
} // namespace Virodad

/*
 * Decodes the prepared imports behind a progress window, then hands the entries to the completion
 * and deletes itself, so a job must be created with new.
 */
#include "shell/ops/StemImportJob.h"

namespace Virodad
{
StemImportJob::StemImportJob (juce::Array<PreparedSampleImport>&& e, juce::Component* parent, Completion c)
    : ThemedProgressWindow ("Import Audio / Stems", "Importing audio...", parent), entries (std::move (e)),
      completion (std::move (c))
{
}

void StemImportJob::run()
{
    decodeSampleImports (
        entries, [this] { return threadShouldExit(); },
        [this] (int index, int count, const juce::String& path)
        {
            // An empty list shows a full bar instead of dividing by zero. Index 1 of 4 shows 0.25
            // and "2/4".
            setProgress (count > 0 ? (double) index / (double) count : 1.0);
            if (path.isNotEmpty())
                setStatus (juce::String (index + 1) + "/" + juce::String (count) + ": " + path);
        });
}

void StemImportJob::finished (bool cancelled)
{
    if (completion)
        completion (std::move (entries), cancelled);
    // Must stay last, since no member may be touched afterwards.
    delete this;
}
} // namespace Virodad

// The project file reader (before the engine): any bytes are read or refused
// with one of its messages; what it reads comes out of the normaliser as a
// state the invariant checker accepts, and its plug-in counts stay within
// what the tracks can hold.

#include "fuzz/FuzzInput.h"

#include "store/StateInvariants.h"
#include "store/StateNormalizer.h"
#include "sync/ProjectDocumentRead.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadStore;

    ProjectPersistence::LoadIssueList issues;
    ProjectDocument document;
    const auto result = readProjectDocument (VirodadFuzz::textFromBytes (data, size),
                                             juce::File ("/fuzz/projects/song.kelv"), &issues, true, document);
    if (result.failed())
    {
        const auto message = result.getErrorMessage();
        if (message != "Failed to parse JSON." && message != "Invalid project file: Missing version." &&
            !message.startsWith ("This project uses file format version "))
            VirodadFuzz::fail ("unexpected refusal: " + message);
        return 0;
    }

    const auto state = normalizeState (document.state);
    const auto problems = validateStateInvariants (state);
    if (!problems.empty())
        VirodadFuzz::fail (problems.front().code + ": " + problems.front().message);

    int slots = 0;
    for (const auto& t : document.state.tracks)
        slots += 1 + (int)t.effects.size() + (int)t.midiEffects.size();
    if (document.savedPlugins < 0 || document.savedPlugins > slots * 64 + 1)
        VirodadFuzz::fail ("saved plug-in count out of range: " + juce::String (document.savedPlugins));
    return 0;
}

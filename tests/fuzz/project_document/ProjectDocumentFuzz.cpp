// The project document reader: whatever it reads must come out of the
// normaliser as a state the invariant checker accepts, and saving that state
// and loading it again must give the same state.

#include "fuzz/FuzzInput.h"

#include "store/StateInvariants.h"
#include "store/json/JsonTextWriter.h"
#include "store/StateNormalizer.h"
#include "store/json/ProjectJson.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadStore;

    const auto state = normalizeState (appStateFromVar (VirodadFuzz::jsonFromBytes (data, size)));

    const auto issues = validateStateInvariants (state);
    if (!issues.empty())
        VirodadFuzz::fail (issues.front().code + ": " + issues.front().message);

    // Written as the program saves it.
    const auto written = jsonTextOnOneLine (appStateToVar (state));
    const auto reloaded = normalizeState (appStateFromVar (juce::JSON::parse (written)));
    if (!(reloaded == state))
        VirodadFuzz::fail ("a saved state loads back different: " + written);
    return 0;
}

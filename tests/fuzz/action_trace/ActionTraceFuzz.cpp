// The action-trace replay reader: the trace text read into a recorder and
// played into a store, as a start-up replay does; the store's state must stay
// sound through whatever the trace holds.

#include "fuzz/FuzzInput.h"

#include "store/StateInvariants.h"
#include "store/StateStore.h"
#include "store/recorder/ActionRecorder.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadStore;

    StateStore store;
    ActionRecorder recorder (store);
    if (!recorder.loadFromText (VirodadFuzz::textFromBytes (data, size), "fuzz input"))
        return 0;

    recorder.replay (0);

    const auto issues = validateStateInvariants (store.getState());
    if (!issues.empty())
        VirodadFuzz::fail (issues.front().code + ": " + issues.front().message);
    return 0;
}

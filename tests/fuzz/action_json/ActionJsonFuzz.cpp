// The action JSON decoder, as collaboration hands it a {"type", "data"}
// document: every kind's payload reader, then the writer over what it read.

#include "fuzz/FuzzInput.h"

#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/codec/ActionJson.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadStore;

    const auto document = VirodadFuzz::jsonFromBytes (data, size);
    const auto type = document.getProperty ("type", {}).toString();

    bool known = false;
    const auto action = decodeAction (type, document.getProperty ("data", {}), known);
    if (known)
        VirodadFuzz::check (getActionTypeName (action) == type, "a known type decodes to its own kind");

    const auto written = makeActionDocument (action);
    bool knownAgain = false;
    decodeAction (written.getProperty ("type", {}).toString(), written.getProperty ("data", {}), knownAgain);
    VirodadFuzz::check (knownAgain, "a written action decodes again");
    return 0;
}

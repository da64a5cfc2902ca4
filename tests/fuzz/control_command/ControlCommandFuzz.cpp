// A control client's request against a small project: {"method", "params"},
// or any document as the params of a method picked from the input's size.
// No crash, and every reply has the envelope's shape.

#include "fuzz/FuzzInput.h"
#include "remote/ControlTestHost.h"
#include "remote/commands/DocumentCommands.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);

    // One host for the run, its methods registered once: registering some 600
    // for every input cost more than most commands. Each input then starts from
    // what a new host has: the small project, no history, nothing focused.
    static auto& host = []() -> Virodad::ControlTest::TestHost&
    {
        static Virodad::ControlTest::TestHost made;
        Virodad::addDocumentCommands (made.executor);
        return made;
    }();
    static const auto methods = host.executor.getRegisteredMethods();
    host.store.replaceState (Virodad::ControlTest::makeSmallProject(), true);
    host.masterFocused = false;
    host.lastFocusedTrackIndex = -1;

    juce::String method;
    juce::var params = document;
    if (document["method"].isString())
    {
        method = document["method"].toString();
        params = document["params"];
    }
    else
    {
        method = methods[static_cast<int> (size % static_cast<std::size_t> (methods.size()))];
    }

    const auto reply = host.executor.execute (method, params);
    VirodadFuzz::check (reply.getDynamicObject() != nullptr, "a reply is an object");
    VirodadFuzz::check (reply["ok"].isBool(), "a reply says ok");
    if (! static_cast<bool> (reply["ok"]))
    {
        VirodadFuzz::check (reply["error"]["code"].isString() && reply["error"]["code"].toString().isNotEmpty(),
                            "an error has a code");
        VirodadFuzz::check (reply["error"]["message"].isString(), "an error has a message");
    }
    else
    {
        VirodadFuzz::check (reply.getDynamicObject()->hasProperty ("data"), "a success has data");
    }
    VirodadFuzz::check (host.store.getState().tracks.size() <= 128, "the track limit holds");
    return 0;
}

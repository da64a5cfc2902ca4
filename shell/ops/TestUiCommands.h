#pragma once

// The test state server's user-interface commands read into requests, and
// the reply texts. Pure (the lines come from outside: a fuzz target reads them).

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
struct TestServerRequest
{
    enum class Kind
    {
        openProjectInfo,
        openExportDialog,
        openAddTrackDialog,
        createTrack, // "CREATE_TRACK kind": `trackKind` 0..3, -1 unknown (`text` holds it, lower-cased)
        selectTab,   // "SELECT_TAB name": `text`
        unknown
    };
    Kind kind = Kind::unknown;
    int trackKind = -1;
    juce::String text;
};

TestServerRequest parseTestServerLine (const juce::String& line);

// {"status": "ok", ...what `add` sets} as the JSON writer lays it out, and
// {"error": message} on one line.
juce::String makeTestOkReply (const std::function<void (juce::DynamicObject&)>& add = {});
juce::String makeTestErrorReply (const juce::String& message);
juce::String testReplyText (const juce::var& value);
} // namespace Virodad

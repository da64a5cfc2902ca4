#pragma once

// The test state server's command lines read into requests, and its reply
// texts. Pure (the lines come from outside: a fuzz target reads them).

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
struct TestServerRequest
{
    enum class Kind
    {
        state,       // "GET_STATE"
        track,       // "GET_TRACK n"
        content,     // "GET_CONTENT t c"
        trackCoords, // "GET_TRACK_COORDS n"
        uiState,     // "GET_UI_STATE"
        openProjectInfo,
        openExportDialog,
        openAddTrackDialog,
        createTrack, // "CREATE_TRACK kind": `trackKind` 0..3, -1 unknown (`text` holds it)
        selectTab,   // "SELECT_TAB name": `text`
        unknown
    };
    Kind kind = Kind::unknown;
    int first = -1, second = -1, trackKind = -1;
    juce::String text;
};

TestServerRequest parseTestServerLine (const juce::String& line);

// {"status": "ok", ...what `add` sets}, and {"error": message}, each on one line.
juce::String makeTestOkReply (const std::function<void (juce::DynamicObject&)>& add = {});
juce::String makeTestErrorReply (const juce::String& message);
juce::String testReplyText (const juce::var& value);
} // namespace Virodad

/*
 * Turns one line of text into a typed request and builds the JSON replies. A line that is
 * malformed or matches no command keeps the default kind, unknown, so parsing has no separate
 * error path. Both the ok reply and plain values go through the same JSON writer.
 */
#include "shell/ops/TestUiCommands.h"

#include "Common/StrictJsonText.h"
#include "Common/StrictUtf8.h"

#include <cstring>

namespace Virodad
{
TestServerRequest parseTestServerLine (const juce::String& line)
{
    using Kind = TestServerRequest::Kind;
    TestServerRequest r;
    // Only a whole UTF-8 line is a request: JUCE's string code measures
    // malformed text unevenly.
    if (const auto* raw = line.toRawUTF8(); !isStrictUtf8 (raw, std::strlen (raw)))
        return r;
    auto after = [&line] (const char* prefix) { return line.substring ((int)strlen (prefix)); };
    // Plain commands must match the whole line, case included; a trailing space makes them
    // unknown.
    if (line == "OPEN_PROJECT_INFO")
        r.kind = Kind::openProjectInfo;
    else if (line == "OPEN_EXPORT_DIALOG")
        r.kind = Kind::openExportDialog;
    else if (line == "OPEN_ADD_TRACK_DIALOG")
        r.kind = Kind::openAddTrackDialog;
    else if (line.startsWith ("CREATE_TRACK "))
    {
        r.kind = Kind::createTrack;
        r.text = after ("CREATE_TRACK ").trim().toLowerCase();
        const juce::StringArray kinds{"instrument", "sample", "beats", "bus"};
        // The list's order defines `trackKind`: "CREATE_TRACK Beats" gives 2, and a name not
        // listed gives -1.
        r.trackKind = kinds.indexOf (r.text);
    }
    else if (line.startsWith ("SELECT_TAB "))
    {
        r.kind = Kind::selectTab;
        r.text = after ("SELECT_TAB ").trim();
    }
    return r;
}

juce::String testReplyText (const juce::var& value)
{
    // One reply per connection, so it may span lines.
    return toStrictJsonText (value, false, 15);
}

juce::String makeTestOkReply (const std::function<void (juce::DynamicObject&)>& add)
{
    auto* o = new juce::DynamicObject();
    // Holds a reference to the object, which frees it on return.
    const juce::var holder (o);
    o->setProperty ("status", "ok");
    // Runs after "status" is set, so `add` can replace it.
    if (add)
        add (*o);
    return testReplyText (holder);
}

juce::String makeTestErrorReply (const juce::String& message)
{
    return "{\"error\": \"" + escapeStrictJsonString (message) + "\"}";
}
} // namespace Virodad

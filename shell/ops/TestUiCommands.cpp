#include "shell/ops/TestUiCommands.h"

#include "Common/StrictUtf8.h"

#include <cstring>

namespace Virodad
{
namespace
{
// A whole decimal number within int range, else -1 (never a wrapped value).
int indexArgument (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || t.length() > 9 || !t.containsOnly ("0123456789"))
        return -1;
    return t.getIntValue();
}
} // namespace

TestServerRequest parseTestServerLine (const juce::String& line)
{
    using Kind = TestServerRequest::Kind;
    TestServerRequest r;
    // Only a whole UTF-8 line is a request: JUCE's string code measures
    // malformed text unevenly.
    if (const auto* raw = line.toRawUTF8(); !isStrictUtf8 (raw, std::strlen (raw)))
        return r;
    auto after = [&line] (const char* prefix) { return line.substring ((int)strlen (prefix)); };
    if (line == "GET_STATE")
        r.kind = Kind::state;
    else if (line == "GET_UI_STATE")
        r.kind = Kind::uiState;
    else if (line == "OPEN_PROJECT_INFO")
        r.kind = Kind::openProjectInfo;
    else if (line == "OPEN_EXPORT_DIALOG")
        r.kind = Kind::openExportDialog;
    else if (line == "OPEN_ADD_TRACK_DIALOG")
        r.kind = Kind::openAddTrackDialog;
    else if (line.startsWith ("GET_TRACK_COORDS "))
    {
        r.kind = Kind::trackCoords;
        r.first = indexArgument (after ("GET_TRACK_COORDS "));
    }
    else if (line.startsWith ("GET_TRACK "))
    {
        r.kind = Kind::track;
        r.first = indexArgument (after ("GET_TRACK "));
    }
    else if (line.startsWith ("GET_CONTENT "))
    {
        r.kind = Kind::content;
        const auto parts = juce::StringArray::fromTokens (after ("GET_CONTENT "), " ", "");
        r.first = parts.size() == 2 ? indexArgument (parts[0]) : -1;
        r.second = parts.size() == 2 ? indexArgument (parts[1]) : -1;
    }
    else if (line.startsWith ("CREATE_TRACK "))
    {
        r.kind = Kind::createTrack;
        r.text = after ("CREATE_TRACK ").trim().toLowerCase();
        const juce::StringArray kinds{"instrument", "sample", "beats", "bus"};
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
    // One line: the server frames its replies by line ends.
    return juce::JSON::toString (value, true, 15);
}

juce::String makeTestOkReply (const std::function<void (juce::DynamicObject&)>& add)
{
    auto* o = new juce::DynamicObject();
    const juce::var holder (o);
    o->setProperty ("status", "ok");
    if (add)
        add (*o);
    return testReplyText (holder);
}

juce::String makeTestErrorReply (const juce::String& message)
{
    return "{\"error\": \"" + juce::JSON::escapeString (message) + "\"}";
}
} // namespace Virodad

/*
 * Builds the success and error replies and answers questions about method names and values.
 * Replies are reference-counted objects handed out inside a var, and isControlError tells the two
 * shapes apart by their "ok" property. The method checks work on the name alone.
 */
#include "remote/ControlReplies.h"

#include <algorithm>
#include <array>

namespace Virodad
{
juce::var makeControlError (const juce::String& code, const juce::String& message)
{
    auto* error = new juce::DynamicObject();
    error->setProperty ("code", code);
    error->setProperty ("message", message);
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("ok", false);
    // The var takes a counted reference to the new object, so nothing here has to delete it.
    reply->setProperty ("error", juce::var (error));
    return juce::var (reply);
}

juce::var makeControlSuccess (const juce::var& data)
{
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("ok", true);
    reply->setProperty ("data", data);
    return juce::var (reply);
}

juce::var replyExportInProgress()
{
    return makeControlError ("EXPORT_IN_PROGRESS",
                             "Audio export is in progress; websocket control changes are temporarily disabled.");
}

// Independent of the read-only list: "test.audio.getState" is in both, while "ui.captureSurface"
// is only here.
bool isTestOnlyControlMethod (const juce::String& method)
{
    return method.startsWith ("test.") || method == "cloud.setSessionToken" || method == "ui.captureSurface"
           || method == "ui.compareImage";
}

bool isReadOnlyControlMethod (const juce::String& method)
{
    // The declared size must match the number of names. A shorter list would leave null pointers
    // at the end, and these would then be compared with the method.
    static constexpr std::array<const char*, 28> readOnly {
        "host.getSnapshot",        "collab.status",
        "project.getInfo",         "mixer.getState",
        "general.getUndoInfo",     "controller.log",
        "control.mapping.list",    "internal.instrument.list",
        "internal.instrument.getState", "plugin.db.list",
        "plugin.editor.getState",  "surround.getState",
        "test.audio.getCapture",   "test.audio.getState",
        "test.midi.getCaptured",   "test.ui.getPianoRollActiveNotes",
        "transport.getState",      "tuningFork.getState",
        "ui.getViewState",         "ui.getWindowState",
        "track.count",             "track.getInfo",
        "track.getInfoById",       "track.preset.list",
        "content.list",            "content.get",
        "content.notes.list",      "effect.list",
    };
    return std::any_of (readOnly.begin(), readOnly.end(), [&] (const char* name) { return method == name; });
}

bool isNumericValue (const juce::var& value)
{
    // A var keeps booleans as a type of their own, so true does not pass as 1.
    return value.isInt() || value.isInt64() || value.isDouble();
}

bool isControlError (const juce::var& reply)
{
    // A value that is not an object, or has no "ok", is not an error, so plain data passed in
    // gives false.
    return reply.isObject() && reply.hasProperty ("ok") && ! static_cast<bool> (reply["ok"]);
}
} // namespace Virodad

/*
 * Takes pictures of parts of the window, compares image files and brings the note and beat editors
 * into a known view beforehand. A capture passes its path checks first, then the host draws and
 * writes the file, and the reply carries the picture's size. The comparison works on files alone
 * and needs no host. The editor commands check that the editor exists and that their ranges make
 * sense before the host moves anything.
 */
#include "remote/commands/CaptureCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlTargets.h"
#include "remote/ImageComparison.h"

namespace Virodad
{
namespace
{
// Looks for two dots anywhere in the text, not just as a whole path part, so "a..b.png" is refused
// too. Callers pass the raw text, because getChildFile resolves such steps and they would no
// longer show in the file.
bool leavesThroughParent (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').contains ("..");
}

// True when the file or a folder above it is a symbolic link.
bool passesThroughLink (const juce::File& file)
{
    // The walk starts at the file itself and climbs to the root, which is its own parent and so
    // ends the loop.
    for (auto f = file; ; f = f.getParentDirectory())
    {
        if (f.isSymbolicLink())
            return true;
        if (f.getParentDirectory() == f)
            return false;
    }
}

// Where the capture may write: a ".png" file reached without "..", not through a link.
juce::var checkCapturePath (const juce::String& path)
{
    if (leavesThroughParent (path))
        return makeControlError ("INVALID_PARAM", "path must not contain \"..\"");
    // A relative path starts at the working directory; an absolute one is taken as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    // The extension is compared without regard to case, so "shot.PNG" passes.
    if (! file.hasFileExtension ("png"))
        return makeControlError ("INVALID_PARAM", "path must end with .png");
    if (passesThroughLink (file))
        return makeControlError ("INVALID_PARAM", "path must not pass through a symbolic link");
    // A void result means the path is accepted; the caller tests for that.
    return {};
}

juce::var capture (ControlCommandHost& host, const juce::var& params)
{
    const auto surface = hasControlParam (params, "surface") ? readControlParamText (params, "surface") : juce::String ("window");
    const auto path = readControlParamText (params, "path");
    if (path.isEmpty())
        return makeControlError ("INVALID_PARAM", "path is required");
    if (const auto refused = checkCapturePath (path); ! refused.isVoid())
        return refused;

    // Built exactly as in checkCapturePath, so the file written is the one that was checked.
    // Change both together.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto result = host.captureSurface (surface, file);
    // A surface that exists but is hidden has its own answer, since the client can show it and try
    // again.
    switch (result.outcome)
    {
        case SurfaceCapture::Outcome::unknown: return makeControlError ("INVALID_PARAM", "unknown surface: " + surface);
        case SurfaceCapture::Outcome::notShowing:
            return makeControlError ("COMMAND_FAILED", "surface is not showing: " + surface + " (select its tab/panel first)");
        case SurfaceCapture::Outcome::failed: return makeControlError ("COMMAND_FAILED", result.error);
        case SurfaceCapture::Outcome::written: break;
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("surface", surface);
    data->setProperty ("path", file.getFullPathName());
    data->setProperty ("width", result.width);
    data->setProperty ("height", result.height);
    return makeControlResult (juce::var (data));
}

juce::var compare (const juce::var& params)
{
    const auto path = readControlParamText (params, "path");
    const auto golden = readControlParamText (params, "goldenPath");
    if (path.isEmpty() || golden.isEmpty())
        return makeControlError ("INVALID_PARAM", "path and goldenPath are required");
    if (leavesThroughParent (path) || leavesThroughParent (golden))
        return makeControlError ("INVALID_PARAM", "path must not contain \"..\"");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto result = compareImageWithGolden (cwd.getChildFile (path), cwd.getChildFile (golden),
                                           readLooseInt (params, "channelTolerance", 8),
                                           readControlParamDouble (params, "maxDiffPixelPct", 0.1));
    // The command succeeds even when the images differ; the verdict is in the data, which the
    // client has to read.
    return makeControlResult (imageComparisonToVar (result));
}
juce::var noPianoRoll() { return makeControlError ("COMMAND_FAILED", "no piano roll"); }

juce::var focusNotes (ControlCommandHost& host, const juce::var& params)
{
    if (! host.hasPianoRoll())
        return noPianoRoll();
    const auto& state = host.getControlStore().getState();
    ControlFailure failure;
    const auto id = resolveClipTarget (state, params, failure);
    if (id == 0)
        return makeControlError (failure.code, failure.message);
    const auto* clip = state.findContent (id);
    if (clip == nullptr || clip->type != VirodadStore::ContentState::Type::Notes)
        return makeControlError ("INVALID_CONTENT", "contentId is not a notes clip");
    // The fraction is limited rather than refused: 0 becomes 0.05 and 3 becomes 1.
    host.focusPianoRollNotes (id, juce::jlimit (0.05, 1.0, readControlParamDouble (params, "fraction", 0.5)));
    return makeControlResult();
}

juce::var preparePianoRoll (ControlCommandHost& host, const juce::var& params)
{
    if (! host.hasPianoRoll())
        return noPianoRoll();
    const auto start = readControlParamDouble (params, "startBeat", 0.0);
    // The default end moves with the start: startBeat 8 alone shows beats 8 to 24.
    const auto end = readControlParamDouble (params, "endBeat", start + 16.0);
    const auto low = readLooseInt (params, "lowNote", 48);
    const auto high = readLooseInt (params, "highNote", 72);
    // Written as a negated "less than" so that NaN in either value is refused as well; "start >=
    // end" would let it through.
    if (! (start < end) || start < 0.0)
        return makeControlError ("INVALID_PARAM", "endBeat must be after startBeat, and startBeat >= 0");
    // Together the three tests keep both notes within 0 to 127. Equal notes are allowed and give a
    // range of one note.
    if (low < 0 || high > 127 || high < low)
        return makeControlError ("INVALID_PARAM", "notes must satisfy 0 <= lowNote <= highNote <= 127");
    host.preparePianoRoll (start, end, low, high);
    return makeControlResult();
}
} // namespace

void addCaptureCommands (ControlCommandExecutor& executor)
{
    // Held by reference in the handlers, so the host must outlive them.
    auto& host = executor.getHost();
    executor.add ("ui.captureSurface", [&host] (const ControlCall& call) { return capture (host, call.params); });
    executor.add ("ui.compareImage", [] (const ControlCall& call) { return compare (call.params); });
    executor.add ("ui.pianoRoll.focusNotes", [&host] (const ControlCall& call) { return focusNotes (host, call.params); });
    executor.add ("ui.pianoRoll.prepare", [&host] (const ControlCall& call) { return preparePianoRoll (host, call.params); });
    executor.add ("ui.beats.prepare", [&host] (const ControlCall&) {
        return host.prepareBeatsEditor() ? makeControlResult() : makeControlError ("COMMAND_FAILED", "no beats editor");
    });
}
} // namespace Virodad

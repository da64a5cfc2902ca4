/*
 * Converts a clip's state to a juce::var object and back. The writer leaves out some keys whose
 * value equals what the reader assumes when they are missing, so the fallbacks on the two sides
 * must be changed together. The reader also brings start, length, offset, loop and fades within
 * the timeline limits, so a clip read back can differ from the one in the file. Lyric groups have
 * their own converter, while payloads such as notes and automation are carried as they are,
 * without a look inside.
 */
#include "store/json/ContentJson.h"

#include "Common/JsonReaders.h"
#include "Common/PropertyNames.h"
#include "store/json/JsonHelpers.h"
#include "store/json/SingerLyricGroups.h"
#include "store/TimelineLimits.h"

#include <algorithm>

namespace VirodadStore
{
using namespace Virodad;

juce::var contentStateToVar (const ContentState& clip)
{
    auto* object = new juce::DynamicObject();
    // Takes ownership of the new object at once, through its reference count, and keeps it alive
    // for the raw pointer that the lambda below captures.
    juce::var result (object);
    const auto set = [object] (const char* key, const juce::var& value)
    { object->setProperty (Virodad::propertyName (key), value); };

    set ("id", clip.id);
    // Writes the resolved id rather than the raw sourceContentId field, so the two may differ
    // after a round trip.
    set ("sourceContentId", clip.resolvedSourceId());
    set ("trackIndex", clip.trackIndex);
    // Stored as a number, so renumbering the enum would change the meaning of clips already saved.
    set ("type", (int)clip.type);
    set ("name", clip.name);
    set ("startBeat", clip.startBeat);
    set ("lengthBeats", clip.lengthBeats);
    set ("lengthIsManual", clip.lengthIsManual);
    set ("contentStartOffset", clip.contentStartOffset);

    // Zero or less means no key, and the reader turns a missing key into 0.0. A negative length
    // therefore comes back as 0.0.
    if (clip.loopLengthBeats > 0.0)
        set ("loopLengthBeats", clip.loopLengthBeats);
    if (clip.loopDisabled)
        set ("loopDisabled", true);

    // A juce::var shares the array or object it holds when copied. Editing these payloads in place
    // through the result would change the clip's data as well.
    set ("notesData", clip.notesData);
    set ("clipAutomationData", clip.clipAutomationData);
    set ("sampleFilePath", clip.sampleFilePath);
    set ("sampleHash", clip.sampleHash);
    set ("sampleRate", clip.sampleRate);
    set ("sampleLengthSeconds", clip.sampleLengthSeconds);
    set ("sampleGain", (double)clip.sampleGain);
    set ("sampleLoaded", clip.sampleLoaded);
    set ("sampleEditOpsData", clip.sampleEditOpsData);
    set ("slicePointsData", clip.slicePointsData);

    // Left out only when void, unlike the payloads above, whose keys are written in any case. An
    // empty array is not void and is still written.
    if (!clip.pitchEditsData.isVoid())
        set ("pitchEditsData", clip.pitchEditsData);

    set ("fadeInBeats", clip.fadeInBeats);
    set ("fadeOutBeats", clip.fadeOutBeats);
    set ("fadeInCurveY", (double)clip.fadeInCurveY);

    // These four flags are written only when true; the reader takes a missing one as false.
    if (clip.fadeInIsAuto)
        set ("fadeInIsAuto", true);
    if (clip.fadeOutIsAuto)
        set ("fadeOutIsAuto", true);
    if (clip.fadeInUserSized)
        set ("fadeInUserSized", true);
    if (clip.fadeOutUserSized)
        set ("fadeOutUserSized", true);

    set ("fadeOutCurveY", (double)clip.fadeOutCurveY);
    set ("sampleReverse", clip.sampleReverse);
    set ("sampleRemoveDc", clip.sampleRemoveDc);
    set ("sampleReversePolarity", clip.sampleReversePolarity);
    set ("sampleNormalize", clip.sampleNormalize);
    set ("beatsGridData", clip.beatsGridData);
    set ("beatsVelocityData", clip.beatsVelocityData);
    set ("beatsPanData", clip.beatsPanData);
    set ("beatsNumSteps", clip.beatsNumSteps);
    set ("generatorType", clip.generatorType);
    set ("generatorMode", clip.generatorMode);
    set ("generatorState", clip.generatorState);
    set ("singerLyrics", clip.singerLyrics);
    set ("singerLyricGroups", singerLyricGroupsToVar (clip.singerLyricGroups));
    set ("singerPhonemeOverrides", clip.singerPhonemeOverrides);
    set ("singerPhonemeTiming", clip.singerPhonemeTiming);
    set ("singerSubbank", clip.singerSubbank);

    // The signature belongs to the rendered file and goes with it.
    if (clip.singerRenderedAudioPath.isNotEmpty())
    {
        // Without a path neither key is written, so a signature left in the clip on its own is
        // dropped.
        set ("singerRenderedAudioPath", clip.singerRenderedAudioPath);
        set ("singerRenderedSignature", clip.singerRenderedSignature);
    }

    set ("selected", clip.selected);
    return result;
}

ContentState contentStateFromVar (const juce::var& object)
{
    // Supplies the fallbacks for missing keys from the record's own initial values, so a changed
    // default there takes effect here too. Fallbacks given as literals below do not follow it.
    const ContentState defaults;

    ContentState clip;
    clip.id = readJsonInt64 (object, "id", 0);
    // Needs the id to be read first: a clip with id 7 and no "sourceContentId" becomes its own
    // source, 7.
    clip.sourceContentId = readJsonInt64 (object, "sourceContentId", clip.id);
    clip.trackIndex = readJsonInt (object, "trackIndex", defaults.trackIndex);
    clip.type = (ContentState::Type)readJsonInt (object, "type", (int)defaults.type);
    clip.name = readJsonString (object, "name", {});
    // A split or a fitted sample may leave a clip shorter than one placed by hand:
    // any length above 0 reads back as written, and only one that is none takes the shortest.
    const auto length = readJsonDouble (object, "lengthBeats", defaults.lengthBeats);
    // The floor for this clip's length. Half of shortestClipBeats is its own floor and so is not
    // raised; twice that value has shortestClipBeats as its floor. Zero, a negative number or a
    // NaN fails the test and also gets shortestClipBeats.
    const auto shortest = length > 0.0 ? std::min (length, shortestClipBeats) : shortestClipBeats;
    // A clip lies on the timeline however the file places it, held as a resize holds one
    // of its own shortest length.
    clip.startBeat = limitClipStart (readJsonDouble (object, "startBeat", defaults.startBeat), shortest);
    // Uses the start already limited above, not the one in the file, because the room left for the
    // length depends on where the clip really begins. Swapping the two steps would measure it from
    // the wrong beat.
    clip.lengthBeats = limitTimelineLength (clip.startBeat, length, shortest);
    // Files from before the flag existed hold lengths set by hand.
    clip.lengthIsManual = readJsonBool (object, "lengthIsManual", true);
    clip.contentStartOffset = limitTimelineBeat (readJsonDouble (object, "contentStartOffset", defaults.contentStartOffset));
    // The fallback must stay 0.0, since the writer leaves the key out for a clip without a loop
    // length.
    clip.loopLengthBeats = limitTimelineBeat (readJsonDouble (object, "loopLengthBeats", 0.0));
    clip.loopDisabled = readJsonBool (object, "loopDisabled", false);
    clip.notesData = jsonProperty (object, "notesData");
    clip.clipAutomationData = jsonProperty (object, "clipAutomationData");
    clip.sampleFilePath = readJsonString (object, "sampleFilePath", {});
    clip.sampleHash = readJsonString (object, "sampleHash", {});
    clip.sampleRate = readJsonDouble (object, "sampleRate", defaults.sampleRate);
    // Rate, seconds and gain are not beats, so they are taken as read, without the timeline limit.
    clip.sampleLengthSeconds = readJsonDouble (object, "sampleLengthSeconds", defaults.sampleLengthSeconds);
    clip.sampleGain = readJsonFloat (object, "sampleGain", defaults.sampleGain);
    clip.sampleLoaded = readJsonBool (object, "sampleLoaded", false);
    clip.sampleEditOpsData = jsonProperty (object, "sampleEditOpsData");
    clip.slicePointsData = jsonProperty (object, "slicePointsData");
    clip.pitchEditsData = jsonProperty (object, "pitchEditsData");
    clip.fadeInBeats = limitTimelineBeat (readJsonDouble (object, "fadeInBeats", defaults.fadeInBeats));
    clip.fadeOutBeats = limitTimelineBeat (readJsonDouble (object, "fadeOutBeats", defaults.fadeOutBeats));
    clip.fadeInCurveY = readJsonFloat (object, "fadeInCurveY", defaults.fadeInCurveY);
    // False has to be the fallback for these four, as a missing key is how the writer records it.
    clip.fadeInIsAuto = readJsonBool (object, "fadeInIsAuto", false);
    clip.fadeOutIsAuto = readJsonBool (object, "fadeOutIsAuto", false);
    clip.fadeInUserSized = readJsonBool (object, "fadeInUserSized", false);
    clip.fadeOutUserSized = readJsonBool (object, "fadeOutUserSized", false);
    clip.fadeOutCurveY = readJsonFloat (object, "fadeOutCurveY", defaults.fadeOutCurveY);
    clip.sampleReverse = readJsonBool (object, "sampleReverse", false);
    clip.sampleRemoveDc = readJsonBool (object, "sampleRemoveDc", false);
    clip.sampleReversePolarity = readJsonBool (object, "sampleReversePolarity", false);
    clip.sampleNormalize = readJsonBool (object, "sampleNormalize", false);
    clip.beatsGridData = readJsonString (object, "beatsGridData", {});
    clip.beatsVelocityData = readJsonString (object, "beatsVelocityData", {});
    clip.beatsPanData = readJsonString (object, "beatsPanData", {});
    clip.beatsNumSteps = readJsonInt (object, "beatsNumSteps", defaults.beatsNumSteps);
    clip.generatorType = readJsonInt (object, "generatorType", defaults.generatorType);
    clip.generatorMode = readJsonInt (object, "generatorMode", defaults.generatorMode);
    clip.generatorState = jsonProperty (object, "generatorState");
    clip.singerLyrics = readJsonString (object, "singerLyrics", {});
    clip.singerLyricGroups = singerLyricGroupsFromVar (jsonProperty (object, "singerLyricGroups"));
    clip.singerPhonemeOverrides = readJsonString (object, "singerPhonemeOverrides", {});
    clip.singerPhonemeTiming = readJsonString (object, "singerPhonemeTiming", {});
    clip.singerSubbank = readJsonString (object, "singerSubbank", {});
    // Path and signature are read independently of each other; a clip saved without a rendered
    // file gets two empty strings.
    clip.singerRenderedAudioPath = readJsonString (object, "singerRenderedAudioPath", {});
    clip.singerRenderedSignature = readJsonString (object, "singerRenderedSignature", {});
    clip.selected = readJsonBool (object, "selected", false);
    return clip;
}
} // namespace VirodadStore

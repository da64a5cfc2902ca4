/*
 * Reads and edits what is inside clips: notes, drum steps and sample peaks. Nearly all handlers
 * pass through clipOfKind, which finds the clip and refuses the wrong type. An edit is dispatched
 * to the store and the clip is then looked up again, so the reply shows what the store holds and
 * not what was asked for. Peaks are the exception in their source: they come from the audio the
 * engine has loaded.
 */
#include "remote/commands/ClipContentCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/ClipDataActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Virodad
{
namespace
{
using namespace VirodadStore;
using Type = ContentState::Type;

// Builds a reply object in one expression. The returned juce::var shares ownership by reference
// count, so the raw pointer needs no delete.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* result = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        result->setProperty (name, value);
    return juce::var (result);
}

// Resolves the clip and checks its kind; returns null after writing the error.
const ContentState* clipOfKind (StateStore& store, const juce::var& params, std::optional<Type> kind,
                                const char* wrongKind, juce::var& error)
{
    ControlFailure failure;
    const auto id = resolveClipTarget (store.getState(), params, failure);
    if (id == 0)
    {
        error = makeControlError (failure.code, failure.message);
        return nullptr;
    }
    const auto* clip = store.getState().findContent (id);
    // Without a kind any clip passes, which is how content.get uses it. The returned pointer leads
    // into the store's state, so callers that dispatch copy the id first.
    if (kind && clip->type != *kind)
    {
        error = makeControlError ("INVALID_CONTENT", wrongKind);
        return nullptr;
    }
    return clip;
}

juce::var freshSummary (StateStore& store, juce::int64 id, const char* goneMessage)
{
    // Looked up by id after the edit, because the reducer may have changed the values or ignored
    // the step. A clip that is gone gives an error instead of a stale summary.
    const auto* clip = store.getState().findContent (id);
    return clip != nullptr ? makeControlResult (contentSummaryToVar (*clip))
                           : makeControlError ("INVALID_CONTENT", goneMessage);
}

juce::var listClips (StateStore& store, const juce::var& params)
{
    const auto& state = store.getState();
    juce::Array<juce::var> summaries;
    const auto trackIndex = readControlParamVar (params, "trackIndex");
    // Without trackIndex the clips of all tracks are listed.
    if (trackIndex.isVoid())
    {
        for (const auto& [id, clip] : state.contents)
            summaries.add (contentSummaryToVar (clip));
    }
    else
    {
        if (! isNumericValue (trackIndex))
            return makeControlError ("INVALID_PARAM", "trackIndex must be numeric");
        // Compared as a double before the conversion, so 1e12 is out of range instead of
        // overflowing an int. A fraction is cut off: 1.7 lists track 1.
        const auto index = static_cast<double> (trackIndex);
        if (index < 0.0 || index >= static_cast<double> (state.tracks.size()))
            return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
        for (const auto* clip : state.trackContents (static_cast<int> (index)))
            summaries.add (contentSummaryToVar (*clip));
    }
    return makeControlResult (object ({{"contents", summaries}, {"count", summaries.size()}}));
}

juce::var setNotes (StateStore& store, const juce::var& params)
{
    juce::var error;
    const auto* clip = clipOfKind (store, params, Type::Notes, "contentId is not a notes clip", error);
    if (clip == nullptr)
        return error;
    const auto notes = readControlParamVar (params, "notes");
    // An empty array is accepted; a missing one is not, so leaving the parameter out cannot be
    // taken for an empty list.
    if (! notes.isArray())
        return makeControlError ("INVALID_PARAM", "notes must be an array");
    // The edit runs on the message thread: a bounded list keeps the window responsive.
    if (notes.size() > maxNotesPerCommand)
        return makeControlError ("INVALID_PARAM", "notes may hold at most " + juce::String (maxNotesPerCommand)
                                                      + " notes in one command");
    // Copied now because the dispatch may replace the state that clip points into.
    const auto id = clip->id;
    dispatchSetContentNotesAction (store, {id, normaliseNoteList (notes), makeActionUndoInfo ("Edit notes", true, true)});
    const auto* after = store.getState().findContent (id);
    // The client gets the notes as stored, after normaliseNoteList and the reducer, which may
    // differ from the list it sent.
    return after != nullptr ? makeControlResult (contentNotesToVar (*after))
                            : makeControlError ("INVALID_CONTENT", "contentId was not found after note edit");
}

juce::var setStep (StateStore& store, const juce::var& params)
{
    juce::var error;
    const auto* clip = clipOfKind (store, params, Type::Beats, "contentId is not a beats clip", error);
    if (clip == nullptr)
        return error;
    double drumTrack = 0.0;
    double step = 0.0;
    bool active = false;
    const auto activeValue = readControlParamVar (params, "active");
    // active must be a real boolean: 1 or "true" is refused, so a step is not switched by a
    // loosely read value.
    if (! readStrictNumber (params, "drumTrack", drumTrack) || ! readStrictNumber (params, "step", step)
        || ! activeValue.isBool())
        return makeControlError ("INVALID_PARAM", "drumTrack, step, and active are required");
    active = static_cast<bool> (activeValue);

    double velocity = 1.0;
    double pan = 0.0;
    // Both are optional, but a present value has to be a number. Left out, they keep full velocity
    // and centre pan; a text is an error and does not fall back to these.
    if ((hasControlParam (params, "velocity") && ! readStrictNumber (params, "velocity", velocity))
        || (hasControlParam (params, "pan") && ! readStrictNumber (params, "pan", pan)))
        return makeControlError ("INVALID_PARAM", "velocity and pan must be numeric");

    // The limits only keep the integer conversions defined; the reducer judges the step.
    const auto toIndex = [] (double value) { return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, value)); };
    const auto id = clip->id;
    // Track and step are cut to whole numbers, so 2.9 becomes 2, and 1e12 becomes 1000000 for the
    // reducer to judge. Velocity 1.4 is stored as 1.0 and pan -3 as -1.0.
    dispatchSetBeatsStepAction (store, {id, toIndex (drumTrack), toIndex (step), active,
                                        juce::jlimit (0.0f, 1.0f, static_cast<float> (velocity)),
                                        juce::jlimit (-1.0f, 1.0f, static_cast<float> (pan)),
                                        makeActionUndoInfo ("Toggle drum step", true, false)});
    return freshSummary (store, id, "contentId was not found after beats edit");
}

juce::var setNumSteps (StateStore& store, const juce::var& params)
{
    juce::var error;
    const auto* clip = clipOfKind (store, params, Type::Beats, "contentId is not a beats clip", error);
    if (clip == nullptr)
        return error;
    double steps = 0.0;
    if (! readStrictNumber (params, "numSteps", steps))
        return makeControlError ("INVALID_PARAM", "numSteps is required");
    const auto id = clip->id;
    // The limits serve the conversion to int alone. Zero or a negative length still reaches the
    // reducer, and the summary shows what came of it.
    dispatchSetBeatsNumStepsAction (store, {id, static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, steps)),
                                            makeActionUndoInfo ("Set pattern length", true, false)});
    return freshSummary (store, id, "contentId was not found after beats length edit");
}

juce::var samplePeaks (ControlCommandHost& host, const juce::var& params)
{
    auto& store = host.getControlStore();
    juce::var error;
    const auto* clip = clipOfKind (store, params, Type::Sample, "contentId is not a sample clip", error);
    if (clip == nullptr)
        return error;
    auto buckets = 200;
    // A numBuckets that is missing or not a number silently leaves 200. Numbers are limited: 5
    // becomes 16 and 5000 becomes 2000.
    if (const auto given = readControlParamVar (params, "numBuckets"); isNumericValue (given))
        buckets = static_cast<int> (juce::jlimit (16.0, 2000.0, static_cast<double> (given)));

    // Both are copied before the engine is asked, so the reply does not depend on the clip pointer
    // staying valid.
    const auto id = clip->id;
    const auto trackIndex = clip->trackIndex;
    double rate = 0.0;
    int channels = 0;
    int frames = 0;
    juce::Array<juce::var> peaks;
    // The peaks are computed inside the callback, and only plain numbers and the finished list
    // leave it. Do not keep a reference to the buffer for later use.
    const auto lookup = host.withEngineSample (trackIndex, id, [&] (const juce::AudioBuffer<float>& sample, double sampleRate)
    {
        rate = sampleRate;
        channels = sample.getNumChannels();
        frames = sample.getNumSamples();
        peaks = computeSamplePeaks (sample, buckets);
    });
    // The engine can lag behind the store: a clip found above may have no loaded audio yet, which
    // is NO_SAMPLE, and the client can ask again later.
    switch (lookup)
    {
        case EngineSampleLookup::noTrack: return makeControlError ("INVALID_TRACK", "track not found");
        case EngineSampleLookup::noClip: return makeControlError ("INVALID_CONTENT", "content not found on track");
        case EngineSampleLookup::notLoaded: return makeControlError ("NO_SAMPLE", "sample not loaded yet");
        case EngineSampleLookup::found: break;
    }
    // numBuckets is the count actually made, which is below the requested one when the sample has
    // fewer frames.
    return makeControlResult (object ({{"contentId", id},
                                       {"trackIndex", trackIndex},
                                       {"sampleRate", rate},
                                       {"numChannels", channels},
                                       {"totalFrames", frames},
                                       {"numBuckets", peaks.size()},
                                       {"peaks", peaks}}));
}
} // namespace

juce::Array<juce::var> computeSamplePeaks (const juce::AudioBuffer<float>& sample, int buckets)
{
    juce::Array<juce::var> peaks;
    const auto frames = sample.getNumSamples();
    const auto channels = sample.getNumChannels();
    if (frames <= 0 || channels <= 0 || buckets <= 0)
        return peaks;
    // No more buckets than frames, so perBucket is at least 1 and no bucket is empty: 50 frames
    // with 200 buckets asked give 50.
    const auto count = std::min (frames, buckets);
    const auto perBucket = static_cast<double> (frames) / count;
    for (int b = 0; b < count; ++b)
    {
        // Edges are rounded down from the fractional width. Ten frames in four buckets are 2.5
        // wide and give 0-2, 2-5, 5-7 and 7-10, each end excluded. One bucket's end uses the same
        // formula as the next one's start, so they neither overlap nor leave gaps.
        const auto start = static_cast<int> (std::floor (b * perBucket));
        const auto end = std::min (static_cast<int> (std::floor ((b + 1) * perBucket)), frames);
        // Both start at 0, so the range includes the zero line: means from 0.2 to 0.5 give min 0
        // and max 0.5.
        double low = 0.0;
        double high = 0.0;
        for (int f = start; f < end; ++f)
        {
            double sum = 0.0;
            for (int c = 0; c < channels; ++c)
                sum += sample.getSample (c, f);
            // Channels are averaged before the peak is taken, so opposite signals cancel: 0.5 left
            // and -0.5 right count as 0.
            const auto mean = sum / channels;
            low = std::min (low, mean);
            high = std::max (high, mean);
        }
        peaks.add (object ({{"min", low}, {"max", high}}));
    }
    return peaks;
}

void addClipContentCommands (ControlCommandExecutor& executor)
{
    // The handlers hold this reference and ask it for the store on each call, so the host must
    // outlive them.
    auto& host = executor.getHost();

    executor.add ("content.list", [&host] (const ControlCall& call) { return listClips (host.getControlStore(), call.params); });

    executor.add ("content.get", [&host] (const ControlCall& call)
    {
        juce::var error;
        // No kind is given, so the type test is skipped and the empty message is not used.
        const auto* clip = clipOfKind (host.getControlStore(), call.params, std::nullopt, "", error);
        return clip != nullptr ? makeControlResult (contentSummaryToVar (*clip)) : error;
    });

    executor.add ("content.notes.list", [&host] (const ControlCall& call)
    {
        juce::var error;
        const auto* clip = clipOfKind (host.getControlStore(), call.params, Type::Notes, "contentId is not a notes clip", error);
        return clip != nullptr ? makeControlResult (contentNotesToVar (*clip)) : error;
    });

    executor.add ("content.notes.set", [&host] (const ControlCall& call) { return setNotes (host.getControlStore(), call.params); });
    executor.add ("content.sample.peaks", [&host] (const ControlCall& call) { return samplePeaks (host, call.params); });
    executor.add ("content.beats.setStep", [&host] (const ControlCall& call) { return setStep (host.getControlStore(), call.params); });
    executor.add ("content.beats.setNumSteps",
                  [&host] (const ControlCall& call) { return setNumSteps (host.getControlStore(), call.params); });
}
} // namespace Virodad

/*
 * Takes a stretch of clip audio to notes and then to clip data. The audio is mixed to mono at the
 * model's rate, run through the model and decoded, with cancellation checked between the stages. A
 * separate step moves the note times from seconds to beats relative to the clip and merges the
 * pitch bends of all notes into a single automation lane.
 */
#include "ml/transcription/NoteTranscription.h"

#include "ml/transcription/BasicPitchModel.h"

#include <cmath>
#include <map>

namespace Virodad::AudioToMidi
{
// Each preset changes only what it names, and an unknown number keeps the defaults.
DecodeSettings decodeSettingsForPreset (int preset, bool includePitchBends)
{
    DecodeSettings s;
    s.includePitchBends = includePitchBends;
    switch (preset)
    {
        case (int) DecodePreset::VocalLeads:
            s.onsetThreshold = 0.4f;
            s.frameThreshold = 0.25f;
            s.minMidiPitch = 36;
            s.maxMidiPitch = 96;
            break;
        case (int) DecodePreset::Bass:
            s.frameThreshold = 0.25f;
            s.maxMidiPitch = 67;
            break;
        case (int) DecodePreset::FastPercussive:
            s.onsetThreshold = 0.6f;
            s.frameThreshold = 0.35f;
            // Notes of 6 frames, about 70 ms, now pass, and with the sweep off a note needs a
            // clear onset peak.
            s.minNoteLengthFrames = 5;
            s.sweepRemainingEnergy = false;
            break;
        default:
            break;
    }
    return s;
}

bool isAvailable()
{
    return true;
}

namespace
{
constexpr double modelRate = 22050.0;

void lowPassFourTimes (std::vector<float>& x, double rate, double cutoff)
{
    // Four passes in a row make the cut-off much steeper than one. Each pass has a new filter, so
    // no state carries over from the pass before.
    for (int pass = 0; pass < 4; ++pass)
    {
        juce::IIRFilter filter;
        filter.setCoefficients (juce::IIRCoefficients::makeLowPass (rate, cutoff));
        filter.processSamples (x.data(), (int) x.size());
    }
}

std::vector<float> resample (std::vector<float> x, double ratio, int out)
{
    // The added zeros give the interpolator something to read beyond the last real sample.
    x.resize (x.size() + 8, 0.0f);
    std::vector<float> y ((size_t) out);
    juce::LagrangeInterpolator interpolator;
    interpolator.process (ratio, x.data(), y.data(), out);
    return y;
}
} // namespace

std::vector<float> prepareMonoAudio (const juce::AudioBuffer<float>& buffer, int s, int n, double r)
{
    const int length = buffer.getNumSamples(), channels = buffer.getNumChannels();
    if (length < 1 || channels < 1 || r <= 0.0)
        return {};
    // A start past the end leaves nothing, and the count is cut to what the buffer holds: 500
    // samples asked from position 900 of 1,000 give 100.
    const int first = std::clamp (s, 0, length);
    const int count = std::min (length - first, n);
    if (n < 0 || count < 1)
        return {};
    std::vector<float> mono ((size_t) count, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c, first);
        for (int i = 0; i < count; ++i)
            mono[(size_t) i] += in[i];
    }
    // Averaging, not summing, keeps identical channels at their own level.
    if (channels > 1)
    {
        const float scale = 1.0f / (float) channels;
        for (auto& v : mono)
            v *= scale;
    }
    if (std::abs (r - modelRate) < 0.000001)
        return mono;
    const double ratio = r / modelRate;
    // From 44,100 Hz the ratio is 2, so 44,101 samples give 22,050, and a single sample gives none
    // and returns empty.
    const auto out = (int) std::floor ((double) count / ratio);
    if (out <= 0)
        return {};
    // Only a step down in rate can fold high frequencies back into the audible range. The cut-off
    // of 9,500 Hz sits below 11,025 Hz, half the model's rate.
    if (ratio > 1.0)
        lowPassFourTimes (mono, r, 9500.0);
    return resample (std::move (mono), ratio, out);
}

ConversionResult convertAudioToNotes (const ConversionRequest& q, const std::function<void (double)>& progress,
                                      const std::function<bool()>& cancel)
{
    ConversionResult result;
    const auto cancelled = [&] { return cancel && cancel(); };
    if (q.audio == nullptr || q.numSamples <= 0)
    {
        result.errorMessage = "This clip has no audio to transcribe.";
        return result;
    }
    const auto samples = prepareMonoAudio (*q.audio, q.startSample, q.numSamples, q.sampleRate);
    if (samples.empty())
    {
        result.errorMessage = "This clip has no audio to transcribe.";
        return result;
    }
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    BasicPitchModel model;
    juce::String error;
    if (! model.create (error))
    {
        result.errorMessage = error;
        return result;
    }
    ModelOutput output;
    if (! model.run (samples, output, progress, cancel, error))
    {
        // The model run returns false for a cancel as well as a failure, so the query is asked
        // again to tell them apart.
        if (cancelled())
            result.cancelled = true;
        else
            result.errorMessage = error.isNotEmpty() ? error : juce::String ("Transcription failed.");
        return result;
    }
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    result.notes = decodeNotes (output, q.settings);
    result.succeeded = true;
    return result;
}

NoteClipContent notesToClipContent (const std::vector<NoteEvent>& events, const TempoMap& tempo, double b0,
                                    double clipLengthBeats)
{
    juce::ignoreUnused (clipLengthBeats); // notes are not cut at the clip's end
    NoteClipContent content;
    // Positions pass through absolute seconds because the tempo may change along the way. At a
    // steady 120 beats per minute, a clip at beat 4 starts at 2 s, so a note 1 s in falls on beat
    // 6 and is stored as 2.
    const double a = tempo.beatToSeconds (b0);
    const auto beat = [&] (double seconds) { return tempo.secondsToBeat (std::max (seconds, 0.0) + a); };
    juce::Array<juce::var> notes;
    // Keyed by beat, so points come out in order and a later write to the same position replaces
    // the earlier one.
    std::map<double, float> bends;
    for (const auto& ev : events)
    {
        const double d = beat (ev.startSeconds);
        const double g = beat (ev.endSeconds) - b0;
        if (g <= 0.0)
            continue;
        const double start = std::max (d - b0, 0.0);
        // A note lasts at least 1/32 of a beat, however short it was detected.
        const double duration = std::max (g - start, 0.03125);
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", ev.pitch);
        object->setProperty ("velocity", ev.velocity);
        object->setProperty ("start", start);
        object->setProperty ("duration", duration);
        // The var takes shared ownership of the new object, so nothing deletes it by hand.
        notes.add (juce::var (object));
        const auto k = ev.pitchBends.size();
        if (k == 0)
            continue;
        for (size_t i = 0; i < k; ++i)
        {
            // Spreads the curve evenly from start to end, so three values fall at the start,
            // middle and end. A single value sits at the start, since k - 1 would divide by zero.
            const double t = k == 1 ? ev.startSeconds
                                    : ev.startSeconds + (double) i / (double) (k - 1) * (ev.endSeconds - ev.startSeconds);
            const double p = std::max (beat (t) - b0, 0.0);
            // The lane runs from 0 to 1 with 0.5 as no bend, covering two semitones each way: +1
            // becomes 0.75 and +3 is held at 1.
            bends[p] = juce::jlimit (0.0f, 1.0f, ev.pitchBends[i] * 0.25f + 0.5f);
        }
        // Returns the lane to the centre where the note ends, so its bend does not carry into the
        // next one.
        bends[g] = 0.5f;
    }
    content.notes = juce::var (notes);
    // A lane with bends also needs a neutral point at the clip's start, so what comes before the
    // first bend is not bent.
    if (! bends.empty() && bends.find (0.0) == bends.end())
        bends[0.0] = 0.5f;
    AutomationLane lane;
    lane.parameterId = "instrument:midi:pitch";
    lane.enabled = true;
    for (const auto& [position, value] : bends)
    {
        AutomationPoint point;
        point.beatPosition = position;
        point.value = value;
        point.curve = 0.0f;
        lane.points.push_back (point);
    }
    simplifyAutomationPoints (lane, 0.01, true);
    content.pitchBendPoints = std::move (lane.points);
    return content;
}
} // namespace Virodad::AudioToMidi

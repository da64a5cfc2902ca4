/*
 * Estimates how long a dropped file will be without blocking the drag. The first request for a
 * file returns a placeholder and starts a pool job; the job reads the length and posts it to the
 * message thread, which fills the cache and reports the arrival. Caches and pending sets are used
 * without a lock, so estimates must be requested on the message thread too.
 */
#include "arrangement/view/DropLengthEstimates.h"

#include "Common/AudioFormats.h"
#include "arrangement/view/MidiDropLength.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad::Arrangement
{
namespace
{
constexpr int poolThreadCount = 2;
constexpr int joinTimeoutMs = 5000;
} // namespace

DropLengthEstimates::DropLengthEstimates (std::function<void()> onEstimateArrived)
    : arrived (std::move (onEstimateArrived)), pool (std::make_unique<juce::ThreadPool> (poolThreadCount))
{
}

// Clearing the flag first turns results already posted into no-ops, as they hold references to
// members about to be destroyed. Destruction belongs on the message thread, where the flag is
// read.
DropLengthEstimates::~DropLengthEstimates()
{
    *alive = false;
    // Waiting jobs go; running ones finish their one file read.
    pool->removeAllJobs (true, joinTimeoutMs);
    pool.reset();
}

double DropLengthEstimates::estimateMidiDropLengthBeats (const juce::File& file)
{
    const auto key = file.getFullPathName();
    if (const auto it = midiDropLengthCache.find (key); it != midiDropLengthCache.end())
        return it->second;
    start (midiDropLengthCache, midiDropLengthPending, key, [file] { return readMidiDropLengthBeats (file); });
    return placeholderBeats;
}

double DropLengthEstimates::estimateSampleDropLengthBeats (const juce::String& path, const juce::String& type)
{
    if (const auto it = sampleDropLengthCache.find (path); it != sampleDropLengthCache.end())
        return it->second;
    start (sampleDropLengthCache, sampleDropLengthPending, path, [path, type] { return readSampleDropLengthBeats (path, type); });
    return placeholderBeats;
}

void DropLengthEstimates::start (Cache& cache, std::set<juce::String>& pending, const juce::String& key,
                                 std::function<double()> work)
{
    // A drag asks again and again; while a key is pending, further requests start no second job.
    if (! pending.insert (key).second)
        return;
    ++started;
    // The copy keeps the flag readable after this object is gone.
    auto token = alive;
    auto* self = this;
    pool->addJob (
        [token, self, &cache, &pending, key, work = std::move (work)]
        {
            const double beats = work();
            // The worker only passes the references on; the maps are touched in this callback,
            // after the flag check.
            juce::MessageManager::callAsync (
                [token, self, &cache, &pending, key, beats]
                {
                    if (! *token)
                        return;
                    // The result is stored before the notification, so a listener that asks again
                    // gets the real length.
                    cache[key] = beats;
                    pending.erase (key);
                    if (self->arrived)
                        self->arrived();
                });
        });
}

double DropLengthEstimates::readSampleDropLengthBeats (const juce::String& path, const juce::String& type)
{
    // The placeholder returned here is cached like a real length, so the same path is not tried
    // again while the entry stays.
    if (type != "browser_sample" || ! juce::File::isAbsolutePath (path))
        return placeholderBeats;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return placeholderBeats;
    const double seconds = (double) reader->lengthInSamples / reader->sampleRate;
    // Two beats per second means a fixed 120 BPM: 96000 samples at 48 kHz are 2 s, so 4 beats.
    // Very short samples still get a quarter beat.
    return std::max (0.25, seconds * 2.0);
}
} // namespace Virodad::Arrangement

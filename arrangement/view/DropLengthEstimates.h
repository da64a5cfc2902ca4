#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

// The assumed lengths of dragged MIDI files and samples: answered from a
// cache, or 4 beats while one background estimate per file runs. The
// estimates run on a small pool this object owns: at most two threads
// however many files are dragged, and none outlives it.
// Message thread, apart from the pool's jobs.
namespace Virodad::Arrangement
{
class DropLengthEstimates
{
public:
    static constexpr double placeholderBeats = 4.0;

    // Called on the message thread when an estimate arrived.
    explicit DropLengthEstimates (std::function<void()> onEstimateArrived);
    // Cancels the waiting estimates and joins the running ones.
    ~DropLengthEstimates();

    double estimateMidiDropLengthBeats (const juce::File& file);
    double estimateSampleDropLengthBeats (const juce::String& path, const juce::String& type);

    // Estimates started so far (a test's window into the pool).
    int startedEstimates() const { return started; }
    int poolThreads() const { return pool->getNumThreads(); }

    // What a sample estimate answers on its worker: for "browser_sample"
    // max(0.25, seconds x 2); 4 for every other type or an unreadable file.
    static double readSampleDropLengthBeats (const juce::String& path, const juce::String& type);

private:
    using Cache = std::map<juce::String, double>;
    void start (Cache& cache, std::set<juce::String>& pending, const juce::String& key, std::function<double()> work);

    std::function<void()> arrived;
    Cache midiDropLengthCache, sampleDropLengthCache;
    std::set<juce::String> midiDropLengthPending, sampleDropLengthPending;
    int started = 0;
    // Retire rule: set false in the destructor on the message thread, before
    // the pool is joined; a result posted by a job is applied only while it
    // is still true, so nothing reaches a destroyed object.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::unique_ptr<juce::ThreadPool> pool;
};
} // namespace Virodad::Arrangement

/*
 * Runs the curve EQ on audio blocks, with bands whose gain can follow the level of the signal.
 * process first takes over a staged state, then lets updateDynamics measure the dynamic bands,
 * redesigns through updateCoefficients if either step calls for it, filters, and lastly applies
 * the listen filter. live is the state in use and staged the one waiting; cache records what a
 * band was last designed from. prepare must come before process, which does nothing until then.
 */
#include "effects/eqcurve/EQCurveDsp.h"

#include "effects/eqcurve/EQCurveDesign.h"

#include <cmath>

namespace
{
using Design = juce::dsp::IIR::ArrayCoefficients<float>;

constexpr float floorDb = -80.0f;
constexpr float butterworthQ = 0.70710677f;

bool isDynamicBand (const EQBandState& b) noexcept { return b.enabled && b.dynOn && b.canBeDynamic(); }
} // namespace

void EQCurveDsp::Section::prepare()
{
    // A peak with gain 1 passes the signal unchanged. Its second-order shape also lets reset size
    // the filter memory here, not at the first sample.
    coefficients = new juce::dsp::IIR::Coefficients<float> (Design::makePeakFilter (44100.0, 1000.0f, 1.0f, 1.0f));
    coefficients->coefficients.ensureStorageAllocated (8);
    for (auto& f : filters)
    {
        f.coefficients = coefficients;
        f.reset();
    }
}

void EQCurveDsp::Section::clear() noexcept
{
    for (auto& f : filters)
        f.reset();
}

void EQCurveDsp::Section::assign (const std::array<float, 6>& values) noexcept
{
    // In place: the storage for eight values was made in prepare.
    *coefficients = values;
}

void EQCurveDsp::Section::run (float* data, int channel, int n) noexcept
{
    // The channels share the coefficients; the index picks the filter memory, and two signals run
    // through the same memory would disturb each other.
    auto& f = filters[(size_t) channel];
    for (int i = 0; i < n; ++i)
        data[i] = f.processSample (data[i]);
    f.snapToZero();
}

void EQCurveDsp::prepare (double rate, int maximumBlockSize)
{
    juce::ignoreUnused (maximumBlockSize);
    prepared = false;
    sampleRate = rate;

    listen.prepare();
    listenCacheBand = listenCacheMode = -1;

    for (int b = 0; b < maxBands; ++b)
    {
        auto& d = detectors[(size_t) b];
        d.coefficients = new juce::dsp::IIR::Coefficients<float> (Design::makeBandPass (rate > 0.0 ? rate : 44100.0, 1000.0f, 1.0f));
        d.coefficients->coefficients.ensureStorageAllocated (8);
        d.reset();
        // -1 lies outside the limited frequency and Q, so the first dynamic block designs the
        // detector.
        detectorFreq[(size_t) b] = detectorQ[(size_t) b] = -1.0f;
        envelopeDb[(size_t) b] = floorDb;
        gainChange[(size_t) b] = 0.0f;
        detectorReady[(size_t) b] = false;
        publishedGainChange[(size_t) b].store (0.0f, std::memory_order_relaxed);

        one[(size_t) b].prepare();
        two[(size_t) b].prepare();
        secondActive[(size_t) b] = bandActive[(size_t) b] = cacheValid[(size_t) b] = false;
    }

    // Takes the latest staged state directly, so the pending flag can be dropped. The caches were
    // invalidated above, which makes updateCoefficients design each enabled band in use at the new
    // rate.
    live = staged;
    statePending.store (false);
    updateCoefficients();
    prepared = true;
}

void EQCurveDsp::reset()
{
    bool anyChange = false;
    for (int b = 0; b < maxBands; ++b)
    {
        one[(size_t) b].clear();
        two[(size_t) b].clear();
        detectors[(size_t) b].reset();
        envelopeDb[(size_t) b] = floorDb;
        // Has to be read before the change is zeroed: the present coefficients contain that change
        // and need a new design if it was not 0.
        anyChange = anyChange || gainChange[(size_t) b] != 0.0f;
        gainChange[(size_t) b] = 0.0f;
        publishedGainChange[(size_t) b].store (0.0f, std::memory_order_relaxed);
    }
    listen.clear();
    listenCacheBand = listenCacheMode = -1;
    if (anyChange && prepared)
        updateCoefficients();
}

void EQCurveDsp::stageState (const EQCurveDspState& state) noexcept
{
    staged = state;
    statePending.store (true);
}

void EQCurveDsp::setStateNow (const EQCurveDspState& state) noexcept
{
    // Redesigns on the calling thread and discards a state still waiting from stageState.
    live = staged = state;
    statePending.store (false);
    updateCoefficients();
}

void EQCurveDsp::updateCoefficients() noexcept
{
    if (!(sampleRate > 0.0))
        return;
    const int count = juce::jlimit (0, maxBands, live.numBands);
    for (int i = 0; i < count; ++i)
    {
        const auto& band = live.bands[(size_t) i];
        const float d = gainChange[(size_t) i];
        // The sum of own and dynamic gain is limited: 18 + 12 dB becomes 24 dB.
        const float gain = band.dynOn && band.canBeDynamic() && d != 0.0f ? juce::jlimit (-24.0f, 24.0f, band.gain + d)
                                                                           : band.gain;
        const bool wasActive = bandActive[(size_t) i];
        bandActive[(size_t) i] = band.enabled;
        if (!band.enabled)
        {
            secondActive[(size_t) i] = false;
            continue;
        }
        if (!wasActive)
        {
            // A band switched on starts from silence in its filters.
            one[(size_t) i].clear();
            two[(size_t) i].clear();
        }
        auto& c = cache[(size_t) i];
        // c.gain holds the gain last designed, dynamic part included, so a band whose gainChange
        // moved does not match and is redesigned.
        if (wasActive && cacheValid[(size_t) i] && c.type == band.type && c.slope == band.slope && c.freq == band.freq
            && c.gain == gain && c.q == band.q)
        {
            // The placement decides which signal enters the filters. The design stays valid, but
            // the memory belongs to the former signal and is cleared.
            if (c.placement != band.placement)
            {
                one[(size_t) i].clear();
                two[(size_t) i].clear();
                c.placement = band.placement;
            }
            continue;
        }
        if (wasActive && cacheValid[(size_t) i] && c.placement != band.placement)
        {
            one[(size_t) i].clear();
            two[(size_t) i].clear();
        }
        c = band;
        c.gain = gain;
        cacheValid[(size_t) i] = true;
        // Read before the flag is overwritten, to notice a second section joining a band that is
        // already running, whose old memory must be cleared.
        const bool secondBefore = secondActive[(size_t) i];
        const auto design = designBandSections (band, sampleRate, gain);
        ++coefficientUpdates;
        one[(size_t) i].assign (design.one);
        secondActive[(size_t) i] = design.sectionCount > 1;
        if (secondActive[(size_t) i])
        {
            two[(size_t) i].assign (design.two);
            if (!secondBefore && wasActive)
                two[(size_t) i].clear();
        }
    }
    // Bands past the count become inactive, so going from 5 to 3 bands and back clears and
    // redesigns bands 3 and 4 if they are enabled.
    for (int i = count; i < maxBands; ++i)
        bandActive[(size_t) i] = false;
}

// Measures the block before the bands have filtered it and returns true if a gain change moved,
// which tells process to redesign.
bool EQCurveDsp::updateDynamics (const juce::AudioBuffer<float>& buffer, int start, int n,
                                 const juce::AudioBuffer<float>* sidechain) noexcept
{
    if (n <= 0 || buffer.getNumChannels() <= 0 || !(sampleRate > 0.0))
        return false;
    // A sidechain too short for this range is ignored, and the band then listens to the main
    // buffer.
    const bool sidechainCounts =
        sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= start + n;

    bool changed = false;
    const int count = juce::jlimit (0, maxBands, live.numBands);
    for (int i = 0; i < count; ++i)
    {
        const auto& band = live.bands[(size_t) i];
        auto& change = gainChange[(size_t) i];
        if (!isDynamicBand (band))
        {
            if (change != 0.0f)
            {
                change = 0.0f;
                publishedGainChange[(size_t) i].store (0.0f, std::memory_order_relaxed);
                changed = true;
            }
            envelopeDb[(size_t) i] = floorDb;
            detectorReady[(size_t) i] = false;
            continue;
        }

        auto& detector = detectors[(size_t) i];
        const float f = clampBandFrequency (band.freq, sampleRate);
        const float q = juce::jlimit (0.5f, 10.0f, band.q);
        if (f != detectorFreq[(size_t) i] || q != detectorQ[(size_t) i])
        {
            *detector.coefficients = Design::makeBandPass (sampleRate, f, q);
            detectorFreq[(size_t) i] = f;
            detectorQ[(size_t) i] = q;
        }
        // A detector coming into use starts from silence, not from what it last heard.
        if (!detectorReady[(size_t) i])
        {
            detector.reset();
            detectorReady[(size_t) i] = true;
        }

        const auto& source = band.dynExt && sidechainCounts ? *sidechain : buffer;
        const float* l = source.getReadPointer (0, start);
        const float* r = source.getNumChannels() > 1 ? source.getReadPointer (1, start) : nullptr;
        float peak = 0.0f;
        for (int s = 0; s < n; ++s)
        {
            const float x = r != nullptr ? (l[s] + r[s]) * 0.5f : l[s];
            peak = std::max (peak, std::abs (detector.processSample (x)));
        }
        detector.snapToZero();

        const float level = peak > 0.0f ? std::max (floorDb, 20.0f * std::log10 (peak)) : floorDb;
        const double seconds = (double) n / sampleRate;
        auto& env = envelopeDb[(size_t) i];
        const float timeMs = level > env ? juce::jlimit (0.1f, 250.0f, band.dynAttack)
                                         : juce::jlimit (10.0f, 2000.0f, band.dynRelease);
        // One smoothing step per block, scaled by its length so that the times do not depend on
        // the block size. With 10 ms attack and a 10 ms block the factor is 0.632: from -80 toward
        // -20 dB, env reaches about -42 dB.
        env += (level - env) * (float) (1.0 - std::exp (-seconds / (timeMs * 0.001)));

        const float ratio = juce::jlimit (1.0f, 20.0f, band.dynRatio);
        const float range = band.dynRange;
        // With env at -10, threshold -30, ratio 4 and range 24, the excess of 20 dB times 0.75 is
        // 15 dB, so amount is 0.625 and next becomes 15 dB. The range's sign is applied
        // afterwards, so a negative one cuts.
        const float amount = std::abs (range) > 0.0f
                                 ? std::min (std::max (env - band.dynThreshold, 0.0f) * (1.0f - 1.0f / ratio) / std::abs (range), 1.0f)
                                 : 0.0f;
        // Steps of 0.1 dB, so a steady signal does not redesign every block.
        const float next = (float) std::round (range * amount * 10.0f) * 0.1f;
        if (next != change)
        {
            change = next;
            publishedGainChange[(size_t) i].store (next, std::memory_order_relaxed);
            changed = true;
        }
    }
    // Not reported as changed: updateCoefficients designs no band past the count, so there is
    // nothing to redesign.
    for (int i = count; i < maxBands; ++i)
    {
        if (gainChange[(size_t) i] != 0.0f)
        {
            gainChange[(size_t) i] = 0.0f;
            publishedGainChange[(size_t) i].store (0.0f, std::memory_order_relaxed);
        }
        detectorReady[(size_t) i] = false;
    }
    return changed;
}

void EQCurveDsp::runBand (int b, float* data, int channel, int n) noexcept
{
    one[(size_t) b].run (data, channel, n);
    if (secondActive[(size_t) b])
        two[(size_t) b].run (data, channel, n);
}

void EQCurveDsp::process (juce::AudioBuffer<float>& buffer, int start, int n,
                          const juce::AudioBuffer<float>* sidechain) noexcept
{
    if (!prepared || n <= 0)
        return;
    if (statePending.exchange (false))
    {
        live = staged;
        updateCoefficients();
    }
    if (updateDynamics (buffer, start, n, sidechain))
        updateCoefficients();

    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    const int count = juce::jlimit (0, maxBands, live.numBands);
    bool placed = false;
    if (buffer.getNumChannels() > 1)
        for (int b = 0; b < count; ++b)
            placed = placed || (live.bands[(size_t) b].enabled && live.bands[(size_t) b].placement != 0);

    if (!placed)
    {
        for (int b = 0; b < count; ++b)
        {
            const auto& band = live.bands[(size_t) b];
            // Placement 2 works on the difference of left and right, which a single channel lacks.
            if (!band.enabled || (band.placement == 2 && buffer.getNumChannels() == 1))
                continue;
            for (int c = 0; c < channels; ++c)
                runBand (b, buffer.getWritePointer (c, start), c, n);
        }
    }
    else
    {
        float* left = buffer.getWritePointer (0, start);
        float* right = buffer.getWritePointer (1, start);
        bool midSide = false;
        for (int b = 0; b < count; ++b)
        {
            const auto& band = live.bands[(size_t) b];
            if (!band.enabled)
                continue;
            switch (band.placement)
            {
                case 0: runBand (b, left, 0, n); runBand (b, right, 1, n); break;
                case 3: runBand (b, left, 0, n); break;
                // Uses memory 0 although it filters the right channel. This works because a band
                // has one placement at a time and updateCoefficients clears the memory when it
                // changes.
                case 4: runBand (b, right, 0, n); break;
                default: midSide = true; break;
            }
        }
        // Mid and side bands run after the left and right ones, whatever their index, so the
        // buffer is converted once.
        if (midSide)
        {
            for (int s = 0; s < n; ++s)
            {
                // Halving here makes the way back a plain sum and difference: 0.8 and 0.2 become
                // 0.5 and 0.3, then 0.5 + 0.3 = 0.8 and 0.5 - 0.3 = 0.2.
                const float m = (left[s] + right[s]) * 0.5f;
                const float d = (left[s] - right[s]) * 0.5f;
                left[s] = m;
                right[s] = d;
            }
            for (int b = 0; b < count; ++b)
            {
                const auto& band = live.bands[(size_t) b];
                if (band.enabled && band.placement == 1)
                    runBand (b, left, 0, n);
                else if (band.enabled && band.placement == 2)
                    runBand (b, right, 0, n);
            }
            for (int s = 0; s < n; ++s)
            {
                const float m = left[s], d = right[s];
                left[s] = m + d;
                right[s] = m - d;
            }
        }
    }
    processListen (buffer, start, n);
}

void EQCurveDsp::processListen (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const int index = listenBand.load (std::memory_order_relaxed);
    if (index < 0 || index >= live.numBands || index >= maxBands)
    {
        // Forgetting the band makes the next listen clear the filter, which stood still meanwhile.
        listenCacheBand = -1;
        return;
    }
    const auto& band = live.bands[(size_t) index];
    const float f = clampBandFrequency (band.freq, sampleRate);
    int mode = 0;
    float q = juce::jlimit (0.1f, 10.0f, band.q);
    // Shelves and cuts act on one side of their frequency, so the listener hears that side; other
    // types get a band-pass around it.
    if (band.type == eqLowShelf || band.type == eqLowCut)
        mode = 1, q = butterworthQ;
    else if (band.type == eqHighShelf || band.type == eqHighCut)
        mode = 2, q = butterworthQ;

    if (index != listenCacheBand || f != listenCacheFreq || q != listenCacheQ || mode != listenCacheMode)
    {
        listen.assign (mode == 1 ? Design::makeLowPass (sampleRate, f, q)
                                 : mode == 2 ? Design::makeHighPass (sampleRate, f, q) : Design::makeBandPass (sampleRate, f, q));
        // Moving the frequency or Q keeps the memory, so a drag is not interrupted; another band
        // or mode starts from silence. The test must precede the cache update.
        if (index != listenCacheBand || mode != listenCacheMode)
            listen.clear();
        listenCacheBand = index;
        listenCacheFreq = f;
        listenCacheQ = q;
        listenCacheMode = mode;
    }
    for (int c = 0; c < std::min (buffer.getNumChannels(), maxChannels); ++c)
        listen.run (buffer.getWritePointer (c, start), c, n);
}

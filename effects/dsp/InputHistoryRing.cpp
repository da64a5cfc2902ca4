/*
 * Keeps the most recent input in one ring per channel, filled by a writer while other threads copy
 * the newest samples out. The state of one preparation lives in a Layout that prepare swaps in
 * atomically, and the other methods hold it through a Reading so it is not freed during use. write
 * announces how far it will reach, stores the samples and then commits them; readLatest copies
 * back from the committed end and then checks the announcement to learn whether its copy may have
 * been overwritten.
 */
#include "effects/dsp/InputHistoryRing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The writer may overtake a reader's copy (an offline render runs far ahead of
// real time); the reader then discards it. Each sample goes through a relaxed
// atomic, so such a torn copy is a stale value, not a data race.
void storeSamples (float* ring, const float* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        std::atomic_ref<float> (ring[i]).store (source[i], std::memory_order_relaxed);
}

void loadSamples (float* dest, const float* ring, int count) noexcept
{
    // atomic_ref<float> needs a non-const object, hence the cast; the load itself changes nothing.
    for (int i = 0; i < count; ++i)
        dest[i] = std::atomic_ref<float> (const_cast<float&> (ring[i])).load (std::memory_order_relaxed);
}
} // namespace

InputHistoryRing::Layout::Layout (double rate, double seconds)
{
    sampleRate = std::max (rate, 0.0);
    if (sampleRate > 0.0)
    {
        capture = std::max (1, (int)std::ceil (sampleRate * seconds));
        // The extra quarter second is how far the writer may advance while a full capture is being
        // copied. At 48000 Hz and 10 seconds, capture is 480000 and length 492000.
        length = capture + std::max (1, (int)std::ceil (sampleRate * 0.25));
    }
    // Position 0 is a real position, so -1 marks a channel that has not been written.
    for (auto& first : firstWritten)
        first.store (-1, std::memory_order_relaxed);
    if (length > 0)
    {
        // write uses at least two channels, even for mono input, so both exist from the start.
        ensureChannel (0);
        ensureChannel (1);
    }
}

InputHistoryRing::Layout::~Layout()
{
    for (auto& channel : channels)
        delete[] channel.load (std::memory_order_relaxed);
}

void InputHistoryRing::Layout::ensureChannel (int channel)
{
    if (channel < 0 || channel >= maxChannels || length < 1)
        return;
    auto& slot = channels[(size_t)channel];
    if (slot.load (std::memory_order_acquire) != nullptr)
        return;
    auto* made = new float[(size_t)length]();
    float* expected = nullptr;
    // Two threads may both get here with an array; the exchange installs one, and the loser frees
    // its own. Other threads see either null or a complete, zeroed ring.
    if (!slot.compare_exchange_strong (expected, made, std::memory_order_acq_rel))
        delete[] made;
}

InputHistoryRing::Reading::Reading (const InputHistoryRing& ring) noexcept : owner (ring)
{
    // The count must rise before the pointer is loaded. The other way round, prepare could find no
    // readers and free the layout between the two steps.
    owner.readers.fetch_add (1, std::memory_order_seq_cst);
    layout = owner.current.load (std::memory_order_seq_cst);
}

InputHistoryRing::Reading::~Reading()
{
    // The release pairs with the load of readers in prepare, so this reader's use of the layout is
    // over before prepare frees it.
    owner.readers.fetch_sub (1, std::memory_order_release);
}

InputHistoryRing::~InputHistoryRing()
{
    // The reader count is not checked here, so every other use of the object must have ended.
    delete current.load (std::memory_order_acquire);
}

void InputHistoryRing::prepare (double newSampleRate, double seconds)
{
    // The new layout starts without history. A replaced one waits in retired while any Reading
    // exists, until a later prepare finds the count at zero. retired is changed without a lock, so
    // calls to prepare must not overlap.
    auto* replaced = current.exchange (new Layout (newSampleRate, seconds), std::memory_order_seq_cst);
    if (replaced != nullptr)
        retired.emplace_back (replaced);
    // Whoever counts itself in from here on loads the new layout.
    if (readers.load (std::memory_order_seq_cst) == 0)
        retired.clear();
}

void InputHistoryRing::ensureChannel (int channel)
{
    const Reading reading (*this);
    if (reading.layout != nullptr)
        reading.layout->ensureChannel (channel);
}

void InputHistoryRing::allocateExtraChannels()
{
    const Reading reading (*this);
    if (auto* l = reading.layout)
    {
        // write only publishes the channel count and allocates nothing, so channels from 2 up get
        // their rings here. Until then write skips them and readLatest returns false.
        const int n = std::min (l->inUse.load (std::memory_order_acquire), maxChannels);
        for (int ch = 2; ch < n; ++ch)
            l->ensureChannel (ch);
    }
}

int InputHistoryRing::ringLength() const noexcept
{
    const Reading reading (*this);
    return reading.layout != nullptr ? reading.layout->length : 0;
}

int InputHistoryRing::captureLength() const noexcept
{
    const Reading reading (*this);
    return reading.layout != nullptr ? reading.layout->capture : 0;
}

double InputHistoryRing::getSampleRate() const noexcept
{
    const Reading reading (*this);
    return reading.layout != nullptr ? reading.layout->sampleRate : 0.0;
}

int InputHistoryRing::channelsInUse() const noexcept
{
    const Reading reading (*this);
    return reading.layout != nullptr ? reading.layout->inUse.load (std::memory_order_acquire) : 0;
}

juce::int64 InputHistoryRing::committed() const noexcept
{
    const Reading reading (*this);
    return reading.layout != nullptr ? reading.layout->committedEnd.load (std::memory_order_acquire) : 0;
}

void InputHistoryRing::write (const juce::AudioBuffer<float>& block) noexcept
{
    // Counted in like a reader, so a preparation on another thread never frees the layout under it.
    const Reading writing (*this);
    auto* l = writing.layout;
    const int inputChannels = block.getNumChannels();
    const int samples = block.getNumSamples();
    if (l == nullptr || l->length < 1 || inputChannels < 1 || samples < 1)
        return;
    const int length = l->length;

    juce::int64 pos = l->committedEnd.load (std::memory_order_relaxed);
    int n = samples, skip = 0;
    if (samples > length)
    {
        // Only the newest part of an oversized block fits. With length 1000 and 1500 samples, the
        // first 500 are skipped but still counted, so positions keep matching the input stream.
        skip = samples - length;
        pos += skip;
        n = length;
    }
    // Mono input fills both of the first two channels through the std::min on the source channel
    // below; channels beyond maxChannels are dropped.
    const int c = std::clamp (inputChannels, 2, maxChannels);
    if (c != l->inUse.load (std::memory_order_relaxed))
    {
        // A change of channel count cuts off the older history, so one read never spans two
        // counts. validFrom is stored first, so a reader that sees the new count also sees the new
        // start.
        l->validFrom.store (pos, std::memory_order_release);
        l->inUse.store (c, std::memory_order_release);
    }
    // Announced ahead of the stores below, for the check that readLatest makes after its copy.
    l->reservedEnd.store (pos + n, std::memory_order_seq_cst);

    const int start = (int)(pos % length);
    // With length 1000, pos 2900 and n 300, start is 900: 100 samples go to the end of the ring
    // and 200 to its beginning.
    const int first = std::min (n, length - start);
    for (int ch = 0; ch < c; ++ch)
    {
        float* ring = l->channels[(size_t)ch].load (std::memory_order_acquire);
        if (ring == nullptr)
            continue;
        // A ring allocated late holds zeros for earlier positions; this records where its real
        // input begins, so readLatest can refuse older spans.
        if (l->firstWritten[(size_t)ch].load (std::memory_order_relaxed) < 0)
            l->firstWritten[(size_t)ch].store (pos, std::memory_order_release);
        const float* source = block.getReadPointer (std::min (ch, inputChannels - 1)) + skip;
        storeSamples (ring + start, source, first);
        if (first < n)
            storeSamples (ring, source + first, n - first);
    }
    // The release makes the stored samples visible to a reader that acquires this position.
    l->committedEnd.store (pos + n, std::memory_order_release);
}

bool InputHistoryRing::readLatest (juce::AudioBuffer<float>& out, int count) const
{
    const Reading reading (*this);
    const auto* l = reading.layout;
    // A count above capture is refused even where the ring could hold it, because the rest of the
    // ring is the writer's margin.
    if (l == nullptr || l->length <= 0 || count <= 0 || count > l->capture)
        return false;
    const int length = l->length;
    const juce::int64 end = l->committedEnd.load (std::memory_order_acquire);
    const int n = l->inUse.load (std::memory_order_acquire);
    if (end < count || n <= 0)
        return false;
    const juce::int64 start = end - count;
    if (start < l->validFrom.load (std::memory_order_acquire))
        return false;
    for (int ch = 0; ch < n; ++ch)
    {
        const auto first = l->firstWritten[(size_t)ch].load (std::memory_order_acquire);
        if (l->channels[(size_t)ch].load (std::memory_order_acquire) == nullptr || first < 0 || first > start)
            return false;
    }

    // setSize may allocate; a buffer that already has the right shape is reused as it is.
    if (out.getNumChannels() != n || out.getNumSamples() != count)
        out.setSize (n, count);
    const int ringStart = (int)(start % length);
    const int firstPart = std::min (count, length - ringStart);
    for (int ch = 0; ch < n; ++ch)
    {
        const float* ring = l->channels[(size_t)ch].load (std::memory_order_acquire);
        float* dest = out.getWritePointer (ch);
        loadSamples (dest, ring + ringStart, firstPart);
        if (firstPart < count)
            loadSamples (dest + firstPart, ring, count - firstPart);
    }
    std::atomic_thread_fence (std::memory_order_seq_cst);
    // The cell of position start is reused once the writer reaches start + length. With length
    // 1000 and start 2500, a reservedEnd of 3500 passes and 3501 fails. On failure out has already
    // been filled, and the caller must discard it.
    return (juce::int64)length >= l->reservedEnd.load (std::memory_order_seq_cst) - start;
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The newest unprocessed input of a dynamics effect, which its editor's level
// matching copies out. One writer (the audio thread) appends; readers on the
// message thread copy without a lock.
//
// Hand-over: the writer publishes reservedEnd before copying a block and
// committedEnd after it; a reader picks its range from committedEnd and,
// after copying, checks against reservedEnd that the writer did not overtake
// it (the 0.25 s beyond the capture length is that margin); samples are
// stored and loaded as relaxed atomics, so an overtaken copy is only stale.
//
// Each preparation makes a new layout (rate, lengths, channel arrays and the
// counters above) and publishes it through one pointer; the writer and every
// reader use the layout they loaded. Retire rule: the writer and each reader
// count themselves in `readers` before they load the layout and out when
// they are done with it; prepare frees the layouts it replaced only when it
// sees no one counted after the swap (whoever counts in later loads the new
// one), otherwise it keeps them until a later prepare or the destructor. Channel arrays beyond the first two are
// made on the message thread, zero-filled, and published through their
// pointer; the writer skips a null pointer.
class InputHistoryRing
{
public:
    static constexpr int maxChannels = 12;

    InputHistoryRing() = default;
    ~InputHistoryRing();
    InputHistoryRing (const InputHistoryRing&) = delete;
    InputHistoryRing& operator= (const InputHistoryRing&) = delete;

    // Capture length = max(1, ceil(sr * seconds)); ring = that + max(1, ceil(sr * 0.25)); 0 without a rate.
    void prepare (double sampleRate, double seconds);
    void ensureChannel (int channel);
    // Makes the channels the input has been using beyond the first two.
    void allocateExtraChannels();
    void write (const juce::AudioBuffer<float>& block) noexcept;
    // The latest count samples of every channel in use; false when they are not all there.
    bool readLatest (juce::AudioBuffer<float>& out, int count) const;

    int ringLength() const noexcept;
    // Kept for tests: they check how much prepare() keeps for level matching.
    int captureLength() const noexcept;
    double getSampleRate() const noexcept;
    int channelsInUse() const noexcept;
    juce::int64 committed() const noexcept;

private:
    struct Layout
    {
        Layout (double rate, double seconds);
        ~Layout();
        void ensureChannel (int channel);

        double sampleRate = 0.0;
        int length = 0, capture = 0;
        std::array<std::atomic<float*>, maxChannels> channels{};
        std::array<std::atomic<juce::int64>, maxChannels> firstWritten{};
        std::atomic<int> inUse{0};
        std::atomic<juce::int64> validFrom{0}, reservedEnd{0}, committedEnd{0};
    };

    // Counts a reader in for its lifetime and holds the layout it loaded.
    class Reading
    {
    public:
        explicit Reading (const InputHistoryRing& ring) noexcept;
        ~Reading();
        Layout* layout = nullptr;

    private:
        const InputHistoryRing& owner;
    };

    std::atomic<Layout*> current{nullptr};
    mutable std::atomic<int> readers{0};
    std::vector<std::unique_ptr<Layout>> retired; // prepare's and the destructor's only
};

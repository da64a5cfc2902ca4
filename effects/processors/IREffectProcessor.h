#pragma once

#include "effects/dsp/StagedConvolution.h"
#include "effects/eq/ParametricEqChain.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/IRState.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>
#include <atomic>
#include <memory>
#include <mutex>

// The "ir" effect: up to four impulse responses, each with level, pan,
// polarity, delay and a five-band EQ, through a global EQ, mixed with the
// dry signal. A changed response crossfades in over 50 ms with equal power.
//
// Hand-over: convolution engines and EQ layouts are built on the message
// thread and reach the audio thread through atomically exchanged shared
// pointers (one pending cell per slot and per EQ). The audio thread puts
// what it replaces into retire bins; the message thread empties them
// (setState, prepare, and a timer 200 ms after each publication) and so
// frees them. When every bin is full the audio thread keeps the object it
// would retire (and leaves the pending one untaken) until a bin is free:
// nothing built on the message thread is freed on the audio thread. Numeric
// parameters are pending atomics behind pendingStateDirty.
class IREffectProcessor final : public InternalEffectProcessor
{
public:
    static constexpr int slotCount = IRState::slotCount;
    static constexpr int convolutionBins = 32, layoutBins = 16;

    struct PreparedConvolution
    {
        bool trueStereo = false;
        std::unique_ptr<StagedConvolution> main, second;
    };
    using ConvolutionPtr = std::shared_ptr<PreparedConvolution>;
    using LayoutPtr = std::shared_ptr<EQPrecomputedLayout>;

    IREffectProcessor();
    ~IREffectProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setNonRealtime (bool isNonRealtime) override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    double getSampleRate() const override { return sampleRate; }

    // Message thread: frees what the audio thread retired.
    void drainRetireBins();
    // Kept for tests: they check retired kernels are freed.
    int occupiedRetireBins() const;
    // Test seam: fills every bin with empty objects, as a long stretch without drains would.
    void occupyRetireBinsForTest();
    bool slotHasConvolution (int slot) const noexcept { return slots[(size_t)slot].current != nullptr; }
    int crossfadeLength() const noexcept { return fadeLength; }

private:
    struct Slot
    {
        ConvolutionPtr current, outgoing;
        int fadeRemaining = 0;
        std::atomic<ConvolutionPtr> pending;
        std::atomic<bool> noResponse{false};
        juce::AudioBuffer<float> delayLine;
        int writeIndex = 0;
        float currentDelay = 0.0f;
        bool delayActive = false;
        std::atomic<bool> pendingEnabled{false}, pendingPhase{false};
        std::atomic<float> pendingLevelDb{0.0f}, pendingPan{0.0f}, pendingDelayMs{0.0f};
        bool enabled = false, phaseInvert = false;
        float levelDb = 0.0f, pan = 0.0f, delayMs = 0.0f;
        float cachedPan = std::numeric_limits<float>::quiet_NaN(), cachedLevel = std::numeric_limits<float>::quiet_NaN(),
              cachedDelay = std::numeric_limits<float>::quiet_NaN();
        bool cachedPhase = false;
        double cachedRate = 0.0;
        float targetL = 0.0f, targetR = 0.0f, previousL = 0.0f, previousR = 0.0f, delayTarget = 0.0f;
        ParametricEqChain eq;
        LayoutPtr layout;
        std::atomic<LayoutPtr> pendingLayout;
    };

    ConvolutionPtr prepareConvolution (const IRSlotState& slot, int slotIndex);
    void publishEqLayout (const IREqSettings& settings, std::atomic<LayoutPtr>& cell);
    bool takePendingEqLayout (ParametricEqChain& chain, LayoutPtr& current, std::atomic<LayoutPtr>& pending) noexcept;
    bool retireConvolution (ConvolutionPtr& p) noexcept;
    bool retireLayout (LayoutPtr& p) noexcept;
    void updatePendingParameters (const IRState& s);
    void armDeferredRetireDrain();
    void published();
    void snapSmoothing() noexcept;
    void processPiece (juce::AudioBuffer<float>& io, int start, int n) noexcept;
    void processSlot (Slot& slot, const juce::AudioBuffer<float>& input, int n) noexcept;
    static void runConvolution (const PreparedConvolution& c, const juce::AudioBuffer<float>& input,
                                juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& scratch, int n) noexcept;

    mutable std::mutex stateMutex;
    IRState stored;
    juce::dsp::ProcessSpec spec{44100.0, 512, 2};
    bool prepared = false;

    double sampleRate = 44100.0;
    int fadeLength = 1, maxBlock = 512;
    std::atomic<bool> nonRealtime{false};
    std::atomic<float> pendingMix{1.0f}, pendingLevelDb{0.0f};
    float mix = 1.0f, levelDb = 0.0f;
    float previousMix = 0.0f, previousLevel = 1.0f, previousScale = 1.5f;
    bool firstBlock = true;
    std::atomic<bool> swapPending{true};

    std::array<Slot, slotCount> slots;
    ParametricEqChain globalEq;
    LayoutPtr globalLayout;
    std::atomic<LayoutPtr> pendingGlobalLayout;
    std::array<std::atomic<ConvolutionPtr>, convolutionBins> convolutionRetired;
    std::array<std::atomic<LayoutPtr>, layoutBins> layoutRetired;
    std::atomic<bool> drainArmed{false};
    std::atomic<int> publications{0};

    juce::AudioBuffer<float> dryCopy, wetSum, slotOut, outgoingOut, scratch;
};

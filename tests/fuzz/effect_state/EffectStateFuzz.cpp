// Effect state JSON from a project: whatever the document, the records read
// from it are within their ranges, survive a write and read unchanged, and
// the effect given that state renders finite audio and analysis.

#include "fuzz/FuzzInput.h"

#include "effects/processors/CompressorEffectProcessor.h"
#include "effects/processors/EQCurve3EffectProcessor.h"
#include "effects/processors/EchoEffectProcessor.h"
#include "effects/processors/ExciterEffectProcessor.h"
#include "effects/processors/GainEffectProcessor.h"
#include "effects/processors/IRState.h"
#include "effects/processors/MaximizeEffectProcessor.h"
#include "effects/processors/MultibandEffectProcessor.h"
#include "effects/processors/ReverbEffectProcessor.h"
#include "effects/processors/TapeEffectProcessor.h"
#include "effects/processors/VinylEffectProcessor.h"
#include "effects/processors/ThreeBandEQState.h"
#include "effects/processors/VisualizerEffectProcessor.h"

#include <cmath>

namespace
{
void checkRange (float v, float lo, float hi, const char* what)
{
    if (!(v >= lo && v <= hi))
        VirodadFuzz::fail (juce::String (what) + " = " + juce::String (v));
}

void checkThreeBand (const juce::var& document)
{
    const auto s = ThreeBandEQState::fromVar (document);
    checkRange (s.lowFreq, 20.0f, 500.0f, "lowFreq");
    checkRange (s.midFreq, 200.0f, 5000.0f, "midFreq");
    checkRange (s.highFreq, 2000.0f, 16000.0f, "highFreq");
    for (float g : {s.lowGain, s.midGain, s.highGain})
        checkRange (g, -12.0f, 12.0f, "gain");
    for (float q : {s.lowQ, s.midQ, s.highQ})
        checkRange (q, 0.1f, 10.0f, "Q");
    checkRange ((float)s.vizExtraWidth, 0.0f, 600.0f, "vizExtraWidth");
    const auto again = ThreeBandEQState::fromVar (s.toVar());
    VirodadFuzz::check (juce::JSON::toString (again.toVar()) == juce::JSON::toString (s.toVar()),
                        "three-band state round trip");

    EQCurve3EffectProcessor eq;
    eq.setState (document);
    eq.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> b (2, 64);
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, (i % 7 == 0) ? 0.9f : -0.1f);
    eq.processBlock (b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            VirodadFuzz::check (std::isfinite (b.getSample (c, i)), "three-band output finite");
}

void checkVisualizer (const juce::var& document)
{
    const auto s = VisualizerState::fromVar (document);
    checkRange ((float)s.displayMode, 0.0f, 5.0f, "displayMode");
    checkRange ((float)s.channelMode, 0.0f, 1.0f, "channelMode");
    checkRange ((float)s.extraWidth, 0.0f, 600.0f, "extraWidth");
    checkRange (s.smoothing, 0.0f, 0.99f, "smoothing");
    const auto again = VisualizerState::fromVar (s.toVar());
    VirodadFuzz::check (juce::JSON::toString (again.toVar()) == juce::JSON::toString (s.toVar()),
                        "visualizer state round trip");

    VisualizerEffectProcessor v;
    v.setState (document);
    v.prepareToPlay (8000.0, 1024);
    juce::AudioBuffer<float> b (2, 1024);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 1024; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (i % 5 == 0) ? 0.8f : -0.2f);
        v.processBlock (b);
    }
    for (float value : {v.getPeakLeft(), v.getRmsRight(), v.spectrumLeft()[3], v.spectrumRight()[200]})
        VirodadFuzz::check (std::isfinite (value), "visualizer analysis finite");
}

// Renders a few blocks of a pulse train and checks the output is finite.
void renderFinite (InternalEffectProcessor& p, const char* what)
{
    p.prepareToPlay (8000.0, 64); // a low rate keeps the long delay lines small

    juce::AudioBuffer<float> b (2, 64);
    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (i % 7 == 0) ? 0.9f : -0.1f);
        p.applyPendingState();
        p.processBlock (b);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            VirodadFuzz::check (std::isfinite (b.getSample (c, i)), what);
}

template <typename State> void checkRoundTrip (const State& s, const char* what)
{
    const auto again = State::fromVar (s.toVar());
    VirodadFuzz::check (juce::JSON::toString (again.toVar()) == juce::JSON::toString (s.toVar()), what);
}

void checkGain (const juce::var& document)
{
    const auto s = GainState::fromVar (document);
    checkRange (s.gainDb, -60.0f, 20.0f, "gainDb");
    checkRoundTrip (s, "gain state round trip");
    GainEffectProcessor p;
    p.setState (document);
    renderFinite (p, "gain output finite");
}

void checkCompressor (const juce::var& document)
{
    const auto s = CompressorState::fromVar (document);
    checkRange ((float)s.mode, 0.0f, 1.0f, "mode");
    checkRange ((float)s.optoVersion, 1.0f, 2.0f, "optoVersion");
    checkRange (s.peakReduction, 0.0f, 1.0f, "peakReduction");
    checkRange (s.gainDb, 0.0f, 40.0f, "compressor gainDb");
    checkRange (s.colour, 0.0f, 1.0f, "colour");
    checkRange (s.vcaColour, 0.0f, 1.0f, "vcaColour");
    checkRoundTrip (s, "compressor state round trip");
    CompressorEffectProcessor p;
    p.setState (document);
    renderFinite (p, "compressor output finite");
}

void checkReverb (const juce::var& document)
{
    const auto s = ReverbState::fromVar (document);
    checkRange ((float)s.mode, 0.0f, 9.0f, "reverb mode");
    for (float v : {s.roomSize, s.damping, s.wet, s.dry, s.width, s.freeze, s.shimmerAmount, s.warp})
        checkRange (v, 0.0f, 1.0f, "reverb control");
    checkRoundTrip (s, "reverb state round trip");
    ReverbEffectProcessor p;
    p.setState (document);
    renderFinite (p, "reverb output finite");
}

void checkMultiband (const juce::var& document)
{
    const auto s = MultibandState::fromVar (document);
    checkRange ((float)s.numBands, 0.0f, 6.0f, "numBands");
    checkRange ((float)s.vizExtraWidth, 0.0f, 600.0f, "vizExtraWidth");
    for (const auto& b : s.bands)
    {
        for (int p = 0; p < MultibandParams::count; ++p)
            checkRange (MultibandParams::get (b, p), MultibandParams::info (p).minimum, MultibandParams::info (p).maximum,
                        MultibandParams::info (p).key);
        VirodadFuzz::check (b.low <= b.high, "band edges ordered");
    }
    checkRoundTrip (s, "multiband state round trip");
    MultibandEffectProcessor p;
    p.setState (document);
    renderFinite (p, "multiband output finite");
}

void checkMaximizerAndExciter (const juce::var& document)
{
    const auto m = MaximizeState::fromVar (document);
    VirodadFuzz::check (m.mode == 1 || m.mode == 2, "maximizer mode");
    checkRange (m.amount, 0.0f, 1.0f, "maximizer amount");
    checkRoundTrip (m, "maximizer state round trip");
    const auto e = ExciterState::fromVar (document);
    checkRange (e.amount, 0.0f, 1.0f, "exciter amount");
    checkRoundTrip (e, "exciter state round trip");
    MaximizeEffectProcessor maximizer;
    maximizer.setState (document);
    renderFinite (maximizer, "maximizer output finite");
    ExciterEffectProcessor exciter;
    exciter.setState (document);
    renderFinite (exciter, "exciter output finite");
}

void checkTape (const juce::var& document)
{
    const auto s = TapeState::fromVar (document);
    checkRange ((float)s.type, 0.0f, 3.0f, "tape type");
    for (float v : {s.wow, s.flutter, s.drive, s.noise, s.tone, s.age})
        checkRange (v, 0.0f, 1.0f, "tape control");
    checkRoundTrip (s, "tape state round trip");
    TapeEffectProcessor p;
    p.setState (document);
    renderFinite (p, "tape output finite");
}

void checkEcho (const juce::var& document)
{
    const auto s = EchoState::fromVar (document);
    checkRange ((float)s.mode, 0.0f, 2.0f, "echo mode");
    checkRange ((float)s.syncDivisionL, 0.0f, 5.0f, "syncDivisionL");
    checkRange ((float)s.syncDivisionR, 0.0f, 5.0f, "syncDivisionR");
    for (size_t i = 0; i < (size_t)EchoState::paramCount; ++i)
        checkRange (s.values[i], EchoState::params()[i].minimum, EchoState::params()[i].maximum, EchoState::params()[i].key);
    checkRoundTrip (s, "echo state round trip");
    EchoEffectProcessor p;
    p.setState (document);
    p.setTempo (137.0);
    renderFinite (p, "echo output finite");
}

void checkVinyl (const juce::var& document)
{
    const auto s = VinylState::fromVar (document);
    checkRange ((float)s.type, 0.0f, 2.0f, "vinyl type");
    VirodadFuzz::check (s.seed >= 1, "vinyl seed");
    for (float v : {s.wow, s.drive, s.age, s.wear, s.dust, s.noise})
        checkRange (v, 0.0f, 1.0f, "vinyl control");
    checkRoundTrip (s, "vinyl state round trip");
    VinylEffectProcessor p;
    p.setState (document);
    renderFinite (p, "vinyl output finite");
}

void checkImpulseResponseState (const juce::var& document)
{
    const auto s = IRState::fromVar (document);
    checkRange (s.mix, 0.0f, 1.0f, "ir mix");
    checkRange (s.level, 0.0f, 2.0f, "ir level");
    for (const auto& slot : s.slots)
    {
        checkRange (slot.level, 0.0f, 4.0f, "slot level");
        checkRange (slot.pan, -1.0f, 1.0f, "slot pan");
        checkRange (slot.delayMs, 0.0f, 20.0f, "slot delay");
        checkRange (slot.eq.hpFreq, 20.0f, 20000.0f, "slot hp");
        checkRange (slot.eq.b2Gain, -18.0f, 18.0f, "slot gain");
    }
    checkRange (s.eq.lpFreq, 20.0f, 20000.0f, "global lp");
    VirodadFuzz::check (juce::JSON::toString (IRState::fromVar (s.toVar()).toVar()) == juce::JSON::toString (s.toVar()),
                        "ir state round trip");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);
    checkThreeBand (document);
    checkVisualizer (document);
    checkGain (document);
    checkCompressor (document);
    checkReverb (document);
    checkMultiband (document);
    checkMaximizerAndExciter (document);
    checkTape (document);
    checkEcho (document);
    checkVinyl (document);
    checkImpulseResponseState (document);
    return 0;
}

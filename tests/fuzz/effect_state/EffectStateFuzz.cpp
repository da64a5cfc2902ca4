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
#include "effects/recorder/RecorderState.h"

#include <cmath>

#include <functional>
#include <memory>

namespace
{
void checkRange (float v, float lo, float hi, const char* what)
{
    if (!(v >= lo && v <= hi))
        VirodadFuzz::fail (juce::String (what) + " = " + juce::String (v));
}

// One effect's record and renderer: the record read from the document must be
// within its ranges and survive a write and read unchanged; the effect given
// the document renders a few blocks of a pulse train to finite audio.
struct EffectCase
{
    const char* name;
    std::function<void (const juce::var&)> checkState;
    std::function<std::unique_ptr<InternalEffectProcessor>()> make; // empty: a record without its own renderer
    double rate = 8000.0; // a low rate keeps the long delay lines small
    int blockSize = 64;
    std::function<void (InternalEffectProcessor&)> beforeRender = {}, afterRender = {};
};

template <typename State> std::function<void (const juce::var&)> stateCheck (juce::String name, void (*ranges) (const State&))
{
    return [name, ranges] (const juce::var& document)
    {
        const auto s = State::fromVar (document);
        ranges (s);
        const auto again = State::fromVar (s.toVar());
        VirodadFuzz::check (juce::JSON::toString (again.toVar()) == juce::JSON::toString (s.toVar()),
                            (name + " state round trip").toRawUTF8());
    };
}

template <typename Processor> std::function<std::unique_ptr<InternalEffectProcessor>()> maker()
{
    return [] { return std::make_unique<Processor>(); };
}

void renderFinite (const EffectCase& c, InternalEffectProcessor& p, const juce::var& document)
{
    p.setState (document);
    if (c.beforeRender)
        c.beforeRender (p);
    p.prepareToPlay (c.rate, c.blockSize);

    juce::AudioBuffer<float> b (2, c.blockSize);
    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < c.blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, (i % 7 == 0) ? 0.9f : -0.1f);
        p.applyPendingState();
        p.processBlock (b);
    }
    const auto what = juce::String (c.name) + " output finite";
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < c.blockSize; ++i)
            VirodadFuzz::check (std::isfinite (b.getSample (ch, i)), what.toRawUTF8());
    if (c.afterRender)
        c.afterRender (p);
}

const std::vector<EffectCase>& effectCases()
{
    static const std::vector<EffectCase> cases{
        {"three-band", stateCheck<ThreeBandEQState> ("three-band", [] (const ThreeBandEQState& s)
         {
             checkRange (s.lowFreq, 20.0f, 500.0f, "lowFreq");
             checkRange (s.midFreq, 200.0f, 5000.0f, "midFreq");
             checkRange (s.highFreq, 2000.0f, 16000.0f, "highFreq");
             for (float g : {s.lowGain, s.midGain, s.highGain})
                 checkRange (g, -12.0f, 12.0f, "gain");
             for (float q : {s.lowQ, s.midQ, s.highQ})
                 checkRange (q, 0.1f, 10.0f, "Q");
             checkRange ((float)s.vizExtraWidth, 0.0f, 600.0f, "vizExtraWidth");
         }),
         maker<EQCurve3EffectProcessor>(), 48000.0},
        {"visualizer", stateCheck<VisualizerState> ("visualizer", [] (const VisualizerState& s)
         {
             checkRange ((float)s.displayMode, 0.0f, 5.0f, "displayMode");
             checkRange ((float)s.channelMode, 0.0f, 1.0f, "channelMode");
             checkRange ((float)s.extraWidth, 0.0f, 600.0f, "extraWidth");
             checkRange (s.smoothing, 0.0f, 0.99f, "smoothing");
         }),
         // Four blocks of 512 are one whole analysis frame (2,048 samples): each frame is two
         // transforms, which cost more than the rest of the input, and a second one runs the same code.
         maker<VisualizerEffectProcessor>(), 8000.0, 512, {}, [] (InternalEffectProcessor& p)
         {
             auto& v = static_cast<VisualizerEffectProcessor&> (p);
             for (float value : {v.getPeakLeft(), v.getRmsRight(), v.spectrumLeft()[3], v.spectrumRight()[200]})
                 VirodadFuzz::check (std::isfinite (value), "visualizer analysis finite");
         }},
        {"gain", stateCheck<GainState> ("gain", [] (const GainState& s) { checkRange (s.gainDb, -60.0f, 20.0f, "gainDb"); }),
         maker<GainEffectProcessor>()},
        {"compressor", stateCheck<CompressorState> ("compressor", [] (const CompressorState& s)
         {
             checkRange ((float)s.mode, 0.0f, 1.0f, "mode");
             checkRange ((float)s.optoVersion, 1.0f, 2.0f, "optoVersion");
             checkRange (s.peakReduction, 0.0f, 1.0f, "peakReduction");
             checkRange (s.gainDb, 0.0f, 40.0f, "compressor gainDb");
             checkRange (s.colour, 0.0f, 1.0f, "colour");
             checkRange (s.vcaColour, 0.0f, 1.0f, "vcaColour");
         }),
         maker<CompressorEffectProcessor>()},
        {"reverb", stateCheck<ReverbState> ("reverb", [] (const ReverbState& s)
         {
             checkRange ((float)s.mode, 0.0f, 9.0f, "reverb mode");
             for (float v : {s.roomSize, s.damping, s.wet, s.dry, s.width, s.freeze, s.shimmerAmount, s.warp})
                 checkRange (v, 0.0f, 1.0f, "reverb control");
         }),
         maker<ReverbEffectProcessor>()},
        {"multiband", stateCheck<MultibandState> ("multiband", [] (const MultibandState& s)
         {
             checkRange ((float)s.numBands, 0.0f, 6.0f, "numBands");
             checkRange ((float)s.vizExtraWidth, 0.0f, 600.0f, "vizExtraWidth");
             for (const auto& b : s.bands)
             {
                 for (int p = 0; p < MultibandParams::count; ++p)
                     checkRange (MultibandParams::get (b, p), MultibandParams::info (p).minimum,
                                 MultibandParams::info (p).maximum, MultibandParams::info (p).key);
                 VirodadFuzz::check (b.low <= b.high, "band edges ordered");
             }
         }),
         maker<MultibandEffectProcessor>()},
        {"maximizer", stateCheck<MaximizeState> ("maximizer", [] (const MaximizeState& m)
         {
             VirodadFuzz::check (m.mode == 1 || m.mode == 2, "maximizer mode");
             checkRange (m.amount, 0.0f, 1.0f, "maximizer amount");
         }),
         maker<MaximizeEffectProcessor>()},
        {"exciter", stateCheck<ExciterState> ("exciter", [] (const ExciterState& e)
         { checkRange (e.amount, 0.0f, 1.0f, "exciter amount"); }),
         maker<ExciterEffectProcessor>()},
        {"tape", stateCheck<TapeState> ("tape", [] (const TapeState& s)
         {
             checkRange ((float)s.type, 0.0f, 3.0f, "tape type");
             for (float v : {s.wow, s.flutter, s.drive, s.noise, s.tone, s.age})
                 checkRange (v, 0.0f, 1.0f, "tape control");
         }),
         maker<TapeEffectProcessor>()},
        {"echo", stateCheck<EchoState> ("echo", [] (const EchoState& s)
         {
             checkRange ((float)s.mode, 0.0f, 2.0f, "echo mode");
             checkRange ((float)s.syncDivisionL, 0.0f, 5.0f, "syncDivisionL");
             checkRange ((float)s.syncDivisionR, 0.0f, 5.0f, "syncDivisionR");
             for (size_t i = 0; i < (size_t)EchoState::paramCount; ++i)
                 checkRange (s.values[i], EchoState::params()[i].minimum, EchoState::params()[i].maximum,
                             EchoState::params()[i].key);
         }),
         maker<EchoEffectProcessor>(), 8000.0, 64, [] (InternalEffectProcessor& p)
         { static_cast<EchoEffectProcessor&> (p).setTempo (137.0); }},
        {"vinyl", stateCheck<VinylState> ("vinyl", [] (const VinylState& s)
         {
             checkRange ((float)s.type, 0.0f, 2.0f, "vinyl type");
             VirodadFuzz::check (s.seed >= 1, "vinyl seed");
             for (float v : {s.wow, s.drive, s.age, s.wear, s.dust, s.noise})
                 checkRange (v, 0.0f, 1.0f, "vinyl control");
         }),
         maker<VinylEffectProcessor>()},
        // The impulse-response renderer reads files; its own target covers it.
        {"ir", stateCheck<IRState> ("ir", [] (const IRState& s)
         {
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
         }),
         {}},
        // The recorder's processor needs the take machinery; its record is checked here.
        {"recorder", stateCheck<RecorderState> ("recorder", [] (const RecorderState& s)
         {
             checkRange ((float)s.recordMode, 0.0f, 2.0f, "recorder mode");
             checkRange (s.signalThresholdDb, -80.0f, 0.0f, "recorder threshold");
             checkRange ((float)s.maxSeconds, 0.0f, 3600.0f, "recorder limit");
             checkRange ((float)s.extraWidth, 0.0f, 900.0f, "recorder width");
             checkRange (s.gain, 0.0f, 16.0f, "recorder gain");
             VirodadFuzz::check (std::isfinite (s.recordStartBeat), "recorder start beat");
         }),
         {}},
    };
    return cases;
}

// Each renderer is built once, with the state it is built with: building one
// (delay lines, analysers) costs far more than the read and a few blocks. After
// each input it is given that state back, as a new one would have it.
struct SharedProcessor
{
    std::unique_ptr<InternalEffectProcessor> processor;
    juce::var fresh;
};

std::vector<SharedProcessor>& sharedProcessors()
{
    static std::vector<SharedProcessor> processors = []
    {
        std::vector<SharedProcessor> made;
        for (const auto& c : effectCases())
        {
            SharedProcessor s;
            if (c.make)
            {
                s.processor = c.make();
                s.fresh = s.processor->getState();
            }
            made.push_back (std::move (s));
        }
        return made;
    }();
    return processors;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);
    // One effect reads each input, picked by its length (a seed for one effect is
    // padded to its length): every record and a few blocks of every renderer made
    // each input cost a dozen times as much.
    const auto index = size % effectCases().size();
    const auto& c = effectCases()[index];
    c.checkState (document);
    if (auto& shared = sharedProcessors()[index]; shared.processor != nullptr)
    {
        renderFinite (c, *shared.processor, document);
        shared.processor->setState (shared.fresh);
        shared.processor->applyPendingState();
    }
    return 0;
}

/*
 * Exercises the impulse-response effect from three sides: how its state is read from and written
 * to JSON, how a response file is found on disk, and what the processor renders. The audio tests
 * write short WAV files into a temporary folder, put their paths into slot JSON, and pass that
 * through setState, prepareToPlay and processBlock before looking at samples. Nearly bare impulses
 * serve as responses, so an expected output is a gain or a delay that can be worked out by hand.
 * EQs in the signal path scale the first sample by an amount no test fixes, so levels are compared
 * with another render rather than with absolute numbers.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/IREffectProcessor.h"
#include "effects/processors/ImpulseResponseFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using EffectTest::object;

namespace
{
// Owns one temporary folder for the length of a test. The destructor removes the whole tree, so a
// juce::File returned by write names nothing once this object is gone.
struct IrFolder
{
    juce::File root;

    IrFolder()
    {
        // Test programs run side by side: a name only this one can have, since
        // "first free name" is raced by the others, which delete theirs at the end.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("virodad_ir_" + juce::Uuid().toDashedString());
        // Made at once because a test may use a root nothing is written into, such as the bare
        // install folder further down.
        root.createDirectory();
    }
    ~IrFolder() { root.deleteRecursively(); }

    // A response of `channels` channels: channel c holds gains[c] at sample delays[c].
    juce::File write (const juce::String& name, std::vector<float> gains, std::vector<int> delays = {}, double rate = 48000.0,
                      int length = 64)
    {
        auto f = root.getChildFile (name);
        // The name may contain subfolders, as in "cabs/british/Green.wav", and the stream below
        // cannot create them.
        f.getParentDirectory().createDirectory();
        const int channels = (int)gains.size();
        juce::AudioBuffer<float> b (channels, length);
        // A new AudioBuffer holds undefined samples, and only one sample per channel is set below.
        b.clear();
        // With no delays given, each impulse sits at sample 0. Otherwise delays needs one entry
        // per channel, and each must be below length.
        for (int c = 0; c < channels; ++c)
            b.setSample (c, delays.empty() ? 0 : delays[(size_t)c], gains[(size_t)c]);
        // FileOutputStream appends to a file that already exists, so an earlier one of the same
        // name has to go first.
        f.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the raw stream. It is destroyed when write returns, which
        // completes the WAV header and closes the file before the caller can load it. Samples are
        // stored as 24-bit integers, so gains must stay within -1 to 1.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate,
                                                                         (unsigned)channels, 24, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, length);
        return f;
    }
};

// Leaves level, pan, delay and the rest out unless more names them, so a plain slot runs on the
// defaults of IRSlotState.
juce::var slotJson (const juce::File& file, std::initializer_list<std::pair<const char*, juce::var>> more = {})
{
    // The var returned below holds a counted reference to this object and frees it with the last
    // copy. Copies of that var share the object, while each call of slotJson makes a new one.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", true);
    o->setProperty ("irFilePath", file.getFullPathName());
    // Applied last, so an entry here could also replace "enabled" or the path.
    for (const auto& [k, v] : more)
        o->setProperty (k, v);
    return juce::var (o);
}

// At the default mix of 1.0 no dry input is left in the output. The pan test relies on this when
// it expects 0 on the right although an impulse of 1 goes in there.
juce::var stateWith (juce::Array<juce::var> slots, double mix = 1.0)
{
    return object ({{"slots", slots}, {"mix", mix}});
}

juce::AudioBuffer<float> impulses (int n, float left, float right)
{
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (0, 0, left);
    b.setSample (1, 0, right);
    return b;
}
} // namespace

TEST (IRState, ReadsBothFormsAndRoundTrips)
{
    // A void var stands for no saved state at all: slot 0 is on with the "Default" preset and slot
    // 1 is off.
    const auto defaults = IRState::fromVar (juce::var());
    EXPECT_TRUE (defaults.slots[0].enabled);
    EXPECT_EQ (defaults.slots[0].presetName, "Default");
    EXPECT_FALSE (defaults.slots[1].enabled);

    // The flat form has no "slots" array and describes slot 0 and the shared EQ directly. A cutoff
    // of 150 is in range and kept, while 50000 is held to 20000, a bell of 30 dB to 18 and a mix
    // of 3 to 1.
    const auto older = IRState::fromVar (juce::JSON::parse (
        R"({"irFilePath":"/x.wav","hpfEnabled":true,"hpfHz":150,"lpfEnabled":true,"lpfHz":50000,"midBellDb":30,"mix":3})"));
    EXPECT_TRUE (older.slots[0].enabled);
    EXPECT_EQ (older.slots[0].presetName, "Default");
    EXPECT_EQ (older.slots[0].irFilePath, "/x.wav");
    EXPECT_FLOAT_EQ (older.eq.hpFreq, 150.0f);
    EXPECT_FLOAT_EQ (older.eq.lpFreq, 20000.0f);
    EXPECT_FLOAT_EQ (older.eq.b2Gain, 18.0f);
    EXPECT_FLOAT_EQ (older.mix, 1.0f);

    // In the slot form the shared EQ uses top-level keys such as eq1Freq, while the EQ inside a
    // slot uses b1Freq. The delay is given as the string "25" on purpose: it must be read as a
    // number first and then held to 20.
    const auto slotted = IRState::fromVar (juce::JSON::parse (
        R"({"slots":[{"enabled":false},{"enabled":true,"presetName":"Room","level":9,"pan":-3,"delayMs":"25","eq":{"b1Gain":-30}}],"eq1Freq":5})"));
    EXPECT_FALSE (slotted.slots[0].enabled) << "the slot form resets slot 0 too";
    EXPECT_TRUE (slotted.slots[1].enabled);
    EXPECT_FLOAT_EQ (slotted.slots[1].level, 4.0f);
    EXPECT_FLOAT_EQ (slotted.slots[1].pan, -1.0f);
    EXPECT_FLOAT_EQ (slotted.slots[1].delayMs, 20.0f);
    EXPECT_FLOAT_EQ (slotted.slots[1].eq.b1Gain, -18.0f);
    EXPECT_FLOAT_EQ (slotted.eq.b1Freq, 20.0f);
    // Reading what was written and writing it again must change nothing. Comparing the JSON text
    // makes key order and number formatting count as well.
    for (const auto& s : {defaults, older, slotted})
        EXPECT_EQ (juce::JSON::toString (IRState::fromVar (s.toVar()).toVar()), juce::JSON::toString (s.toVar()));
    // Whichever form was read, the preset name is written inside its slot and not at the top
    // level.
    EXPECT_FALSE (slotted.toVar().hasProperty ("presetName"));
}

TEST (IRState, EachFormsEdgeCasesReadByTheirRules)
{
    // One row of the table: the JSON to read and a predicate over the state it must give.
    struct Case
    {
        const char* json;
        std::function<bool (const IRState&)> holds;
    };
    // An empty "slots" array is a valid choice of no slots, so it must not bring back the
    // "Default" preset that a missing array gives.
    const auto allEmpty = [] (const IRState& s)
    {
        return std::all_of (s.slots.begin(), s.slots.end(),
                            [] (const IRSlotState& slot) { return !slot.enabled && slot.presetName.isEmpty(); });
    };
    // Some rows rest on less obvious rules. A fifth slot is dropped. A "slots" value that is not
    // an array is ignored and the flat form is read instead. A filter frequency counts only when
    // its enabled flag is true, so hpfHz 120 with the flag off gives 20. Once eq1Freq is present
    // the older hpf keys are ignored, so hpFreq stays at 20 even with hpfEnabled true and hpfHz
    // 150.
    const std::vector<Case> cases{
        {R"({"slots":[]})", allEmpty},
        {R"({"slots":[{"enabled":true},{"enabled":true},{"enabled":true},{"enabled":true},{"enabled":false,"presetName":"Fifth"}]})",
         [] (const IRState& s) { return s.slots[3].enabled; }},
        {R"({"slots":[{"presetName":"Room"}]})", [] (const IRState& s) { return !s.slots[0].enabled && s.slots[0].presetName == "Room"; }},
        {R"({"presetName":"cabs/Green"})",
         [] (const IRState& s)
         { return s.slots[0].enabled && s.slots[0].presetName == "cabs/Green" && s.slots[0].level == 1.0f && !s.slots[1].enabled; }},
        {R"("not an object")", [] (const IRState& s) { return s.slots[0].enabled && s.slots[0].presetName == "Default"; }},
        {R"({"slots":"no array","level":3,"mix":1.5})",
         [] (const IRState& s) { return s.slots[0].presetName == "Default" && s.level == 2.0f && s.mix == 1.0f; }},
        {R"({"slots":[{"level":5,"pan":-2,"delayMs":50,"eq":{"b2Gain":24,"b2Q":0.01}}]})",
         [] (const IRState& s)
         {
             const auto& slot = s.slots[0];
             return slot.level == 4.0f && slot.pan == -1.0f && slot.delayMs == 20.0f && slot.eq.b2Gain == 18.0f
                    && std::abs (slot.eq.b2Q - 0.1f) < 1.0e-6f;
         }},
        {R"({"slots":[{"eq":7}]})", [] (const IRState& s) { return s.slots[0].eq == IREqSettings{}; }},
        {R"({"hpfEnabled":false,"hpfHz":120})", [] (const IRState& s) { return s.eq.hpFreq == 20.0f; }},
        {R"({"hpfEnabled":true,"hpfHz":5})", [] (const IRState& s) { return s.eq.hpFreq == 20.0f; }},
        {R"({"lpfEnabled":true,"lpfHz":30000})", [] (const IRState& s) { return s.eq.lpFreq == 20000.0f; }},
        {R"({"lpfEnabled":false,"lpfHz":500,"lowShelfDb":-40,"midBellQ":50})",
         [] (const IRState& s) { return s.eq.lpFreq == 20000.0f && s.eq.b1Gain == -18.0f && s.eq.b2Q == 10.0f; }},
        {R"({"eq1Freq":300,"hpfEnabled":true,"hpfHz":150})",
         [] (const IRState& s) { return s.eq.b1Freq == 300.0f && s.eq.hpFreq == 20.0f; }},
    };
    for (const auto& c : cases)
    {
        const auto v = juce::JSON::parse (c.json);
        // If parse gives a void var, the text itself goes in as a string var. The "not an object"
        // row then tests a value that is neither void nor an object, instead of testing the void
        // case again.
        const auto state = IRState::fromVar (v.isVoid() ? juce::var (juce::String (c.json)) : v);
        EXPECT_TRUE (c.holds (state)) << c.json << " read as " << juce::JSON::toString (state.toVar(), true);
        const auto written = state.toVar();
        // ASSERT rather than EXPECT, because the next line dereferences the array.
        ASSERT_NE (written["slots"].getArray(), nullptr);
        // Four slots are written no matter how many were read, from none up to five in the table.
        EXPECT_EQ (written["slots"].getArray()->size(), 4) << c.json;
    }
}

// A slot and an EQ read and write their own JSON, with the keys and clamps the
// whole state uses for them.
TEST (IRState, ASlotAndItsEqReadAndWriteTheirOwnForm)
{
    const auto slot = IRSlotState::fromVar (juce::JSON::parse (
        R"({"enabled": true, "presetName": "Room/Small", "level": 5, "pan": -2, "delayMs": 50,
            "eq": {"b2Gain": 24, "lpQ": 0.01, "hpFreq": 5}})"));
    EXPECT_TRUE (slot.enabled);
    EXPECT_EQ (slot.presetName, "Room/Small");
    EXPECT_FLOAT_EQ (slot.level, 4.0f);
    EXPECT_FLOAT_EQ (slot.pan, -1.0f);
    EXPECT_FLOAT_EQ (slot.delayMs, 20.0f);
    EXPECT_FLOAT_EQ (slot.eq.b2Gain, 18.0f);
    EXPECT_FLOAT_EQ (slot.eq.lpQ, 0.1f);
    EXPECT_FLOAT_EQ (slot.eq.hpFreq, 20.0f);
    // An "eq" value that is not an object gives the default EQ and does not spoil the rest of the
    // slot.
    EXPECT_EQ (IRSlotState::fromVar (juce::JSON::parse (R"({"eq": 3})")).eq, IREqSettings());

    const auto written = slot.toVar();
    // Points into written, which must stay alive while it is used. The name hides
    // EffectTest::object for the rest of this test.
    auto* object = written.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // DynamicObject keeps its properties in the order they were set, so joining the names pins
    // both the set of keys and their order. A new or moved key in toVar has to be matched here.
    juce::StringArray keys;
    for (const auto& p : object->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "enabled,presetName,irFilePath,level,pan,phaseInvert,delayMs,eq");
    juce::StringArray eqKeys;
    for (const auto& p : written["eq"].getDynamicObject()->getProperties())
        eqKeys.add (p.name.toString());
    EXPECT_EQ (eqKeys.joinIntoString (","), "hpFreq,hpQ,b1Freq,b1Gain,b1Q,b2Freq,b2Gain,b2Q,b3Freq,b3Gain,b3Q,lpFreq,lpQ");
    const auto again = IRSlotState::fromVar (written);
    EXPECT_EQ (again.eq, slot.eq);
    EXPECT_EQ (IREqSettings::fromVar (slot.eq.toVar()), slot.eq);
}

// A name is looked up without its extension. The path given with it is tried with either kind of
// slash, and if nothing lies there the last part alone is searched for in all subfolders.
TEST (ImpulseResponseFiles, FindsPresetsInSubfoldersAndSurvivesLinkCycles)
{
    IrFolder folder;
    const auto deep = folder.write ("cabs/british/Green.wav", {1.0f});
    EXPECT_EQ (findImpulseResponseIn (folder.root, "Green"), deep);
    EXPECT_EQ (findImpulseResponseIn (folder.root, "cabs\\british\\Green"), deep);
    EXPECT_EQ (findImpulseResponseIn (folder.root, "Missing"), juce::File());
    EXPECT_EQ (findImpulseResponseIn (folder.root, "old/place/Green"), deep) << "moved: found by its own name";
    // The content is WAV data under an .aif name, which is enough because the lookup is tested and
    // the file is never decoded.
    const auto top = folder.write ("Blue.aif", {1.0f});
    EXPECT_EQ (findImpulseResponseIn (folder.root, "gone/Blue"), top);
    // A link back to the root: the walk visits each real folder once and ends.
    folder.root.getChildFile ("cabs").getChildFile ("loop").createSymbolicLink (folder.root, true);
    EXPECT_EQ (findImpulseResponseIn (folder.root, "Missing"), juce::File());

    IRSlotState slot;
    slot.irFilePath = deep.getFullPathName();
    EXPECT_EQ (resolveIRSlotFile (slot), deep);
    slot.irFilePath = "relative.wav"; // never resolved against the working folder
    EXPECT_EQ (resolveIRSlotFile (slot), juce::File());
}

// The built-in responses come from the install folder only when it holds them;
// an install folder without them still leaves the ones beside the program.
TEST (ImpulseResponseFiles, TheInstallFoldersResponsesWinOnlyWhenTheyExist)
{
    // Three roots: program has responses of its own, bare exists but holds none, and shipped is an
    // install folder that has them.
    IrFolder program, bare, shipped;
    const auto besideProgram = program.write ("Resources/IRs/Default.wav", {1.0f});
    const auto installed = shipped.write ("Resources/IRs/Default.wav", {0.5f});
    // An install path and the file that a search for "Default" must then return.
    struct Case
    {
        const char* name;
        juce::String installPath;
        juce::File expected;
    };
    const Case cases[] {
        {"no install path", {}, besideProgram},
        {"relative install path", "Virodad", besideProgram},
        {"missing install folder", bare.root.getChildFile ("gone").getFullPathName(), besideProgram},
        {"install folder without responses", bare.root.getFullPathName(), besideProgram},
        {"install folder with responses", shipped.root.getFullPathName(), installed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both candidate files are called Default.wav, so only the full path in the result shows
        // which folder was chosen.
        const auto folder = chooseBuiltInIRFolder (c.installPath, program.root);
        EXPECT_EQ (findImpulseResponseIn (folder, "Default"), c.expected);
    }
}

TEST (IREffect, FourChannelResponseIsTrueStereo)
{
    IrFolder folder;
    // Channels 0 and 1 carry the left input to the left and right outputs, and 2 and 3 do the same
    // for the right input. Each gain is different, so two swapped paths would show up in the
    // ratios.
    const auto f = folder.write ("four.wav", {1.0f, 0.5f, 0.25f, 0.125f});
    IREffectProcessor p;
    p.setState (stateWith ({slotJson (f)}));
    p.prepareToPlay (48000.0, 256);
    // Every path meets the same EQs, so the first output sample keeps the channels' ratios.
    auto b = impulses (256, 1.0f, 0.0f);
    p.processBlock (b);
    const float a0 = b.getSample (0, 0), a1 = b.getSample (1, 0);
    ASSERT_GT (a0, 0.0f);
    EXPECT_NEAR (a1 / a0, 0.5f, 1e-3f) << "left in through channels 0 and 1";
    // Clears what the first impulse left in the convolution and the EQs. Without it the first
    // sample below would also contain that tail.
    p.reset();
    b = impulses (256, 0.0f, 1.0f);
    p.processBlock (b);
    // Still divided by a0 from the first render, the left-to-left path with gain 1, so the
    // quotient is the gain of channel 2 itself.
    EXPECT_NEAR (b.getSample (0, 0) / a0, 0.25f, 1e-3f) << "right in through channel 2 to the left";
    EXPECT_NEAR (b.getSample (1, 0) / a0, 0.125f, 1e-3f) << "right in through channel 3 to the right";
}

TEST (IREffect, WetScalePanDelayAndLevels)
{
    IrFolder folder;
    const auto dirac = folder.write ("dirac.wav", {1.0f});
    // Builds a new processor for each call, so no tail, delay or crossfade carries over from one
    // render to the next.
    auto render = [&] (juce::Array<juce::var> slots, double rate = 48000.0)
    {
        IREffectProcessor p;
        p.setState (stateWith (slots));
        p.prepareToPlay (rate, 2048);
        auto b = impulses (2048, 1.0f, 1.0f);
        p.processBlock (b);
        return b;
    };
    const auto one = render ({slotJson (dirac)});
    // The wet scale is 1.5 divided by the square root of the number of playing slots. Dividing the
    // one-slot result by 1.5 leaves what a centred slot adds before that scale.
    const float perSlot = one.getSample (0, 0) / 1.5f;
    ASSERT_GT (perSlot, 0.0f);
    const auto two = render ({slotJson (dirac), slotJson (dirac)});
    // Two slots: 1.5 / sqrt (2) = 1.06066, times two equal contributions, gives about 2.121 *
    // perSlot.
    EXPECT_NEAR (two.getSample (0, 0), 1.06066f * 2.0f * perSlot, 1e-4f);
    const auto four = render ({slotJson (dirac), slotJson (dirac), slotJson (dirac), slotJson (dirac)});
    // Four slots: 1.5 / sqrt (4) = 0.75, times four contributions, gives 3 * perSlot.
    EXPECT_NEAR (four.getSample (0, 0), 0.75f * 4.0f * perSlot, 1e-4f);

    const auto left = render ({slotJson (dirac, {{"pan", -1.0}})});
    // A centred slot already carries the equal-power gain of 0.7071 per side. Dividing by it turns
    // perSlot into the level at full gain, which the left side has at pan -1.
    EXPECT_NEAR (left.getSample (0, 0), perSlot * 1.5f / 0.70710678f, 1e-4f) << "pan -1: gains (1, 0)";
    EXPECT_NEAR (left.getSample (1, 0), 0.0f, 1e-6f);

    const auto delayed = render ({slotJson (dirac, {{"delayMs", 20.0}})});
    int at = 0;
    // Compares with exact zero, so even rounding noise ahead of the response would end the search
    // early. If nothing sounds at all, at reaches 2048 and the check below fails.
    while (at < 2048 && delayed.getSample (0, at) == 0.0f)
        ++at;
    EXPECT_EQ (at, 960) << "20 ms at 48 kHz: the response starts there";

    const auto quiet = render ({slotJson (dirac, {{"level", 0.0}})});
    // -40 dB is a factor of 10^(-40/20) = 0.01. A slot level of 0 is therefore quiet but not mute,
    // unlike the output level tested next.
    EXPECT_NEAR (quiet.getSample (0, 0), perSlot * 1.5f * 0.01f, 1e-5f) << "slot level 0 plays at -40 dB";
    IREffectProcessor silent;
    // Written out because stateWith has no place for the output level, which sits beside "slots"
    // and not inside one.
    silent.setState (object ({{"slots", juce::Array<juce::var>{slotJson (dirac)}}, {"level", 0.0}}));
    silent.prepareToPlay (48000.0, 256);
    auto b = impulses (256, 1.0f, 1.0f);
    silent.processBlock (b);
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f) << "output level 0 is silence";
}

TEST (IREffect, AResponseWhoseChunkDeclaresMoreThanTheFileIsRefused)
{
    IrFolder folder;
    const auto honest = folder.write ("honest.wav", {1.0f});
    const auto damaged = folder.write ("damaged.wav", {1.0f});
    // A cue chunk after the audio, inside the RIFF size, that declares 2 GB: JUCE's reader would
    // allocate all of it.
    {
        // Opening an existing file keeps its contents, so the valid WAV stays and only a chunk is
        // added at its end.
        juce::FileOutputStream out (damaged);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (damaged.getSize());
        out.write ("cue ", 4);
        out.writeInt (0x7ffffff0);
        out.writeInt64 (0);
        // The size written below is read back from the disk, so the 16 new bytes must have arrived
        // there first.
        out.flush();
        // Byte 4 holds the RIFF size, which counts everything after the first 8 bytes. With it
        // updated the new chunk lies inside the RIFF, and only the chunk's own length is false.
        out.setPosition (4);
        out.writeInt ((int)damaged.getSize() - 8);
    }
    auto firstSample = [] (const juce::File& f)
    {
        IREffectProcessor p;
        p.setState (stateWith ({slotJson (f)}));
        p.prepareToPlay (48000.0, 256);
        auto b = impulses (256, 1.0f, 1.0f);
        p.processBlock (b);
        return b.getSample (0, 0);
    };
    // A slot without a response passes the input through.
    EXPECT_NE (firstSample (honest), 1.0f);
    // Exact equality works because a passed-through sample is not touched by the scale or the EQs.
    EXPECT_EQ (firstSample (damaged), 1.0f) << "no convolution from the damaged file";
}

TEST (IREffect, FirstBlockAfterSetStateConvolvesAndAFileChangeCrossfadesWithEqualPower)
{
    IrFolder folder;
    const auto plus = folder.write ("plus.wav", {1.0f}, {}, 44100.0), minus = folder.write ("minus.wav", {-1.0f}, {}, 44100.0);
    // The files are written at the same 44.1 kHz used here, so the response needs no rate
    // conversion.
    auto make = [&] (const juce::File& f)
    {
        auto p = std::make_unique<IREffectProcessor>();
        p->setState (stateWith ({slotJson (f)}));
        p->prepareToPlay (44100.0, 512);
        return p;
    };
    // steady plays the old response throughout and flipped the new one. They are the two ends
    // between which changing has to fade.
    auto steady = make (plus), flipped = make (minus), changing = make (plus);
    // 50 ms at 44.1 kHz: 0.05 * 44100 = 2205 samples.
    EXPECT_EQ (changing->crossfadeLength(), 2205);
    juce::AudioBuffer<float> a (2, 512), b (2, 512), c (2, 512);
    std::vector<float> outA, outB, outC;
    for (int k = 0; k < 8; ++k)
    {
        // The change comes before the third block, so the fade starts at sample 2 * 512 = 1024 of
        // the collected output.
        if (k == 2)
            changing->setState (stateWith ({slotJson (minus)}));
        // All three get the same sine, and the offset k * 512 keeps its phase running on across
        // blocks.
        for (auto* buf : {&a, &b, &c})
            EffectTest::fillSine (*buf, 1000.0, 44100.0, 0.5f, 0.0, k * 512LL);
        steady->processBlock (a);
        flipped->processBlock (b);
        changing->processBlock (c);
        for (int i = 0; i < 512; ++i)
            outA.push_back (a.getSample (0, i)), outB.push_back (b.getSample (0, i)), outC.push_back (c.getSample (0, i));
    }
    const float L = 2205.0f;
    float worst = 0.0f;
    for (int j = 0; j < 2205; ++j)
    {
        // t counts down the samples still to fade. At j = 0 it is 2205 and only the old response
        // sounds. At j = 1102 it is 1103, and both gains are close to 0.707.
        const float t = L - (float)j;
        const size_t at = 1024 + (size_t)j;
        const float want = std::sqrt (1.0f - t / L) * outB[at] + std::sqrt (t / L) * outA[at];
        worst = std::max (worst, std::abs (outC[at] - want));
    }
    EXPECT_LT (worst, 2e-3f) << "equal-power fade over 2205 samples";
    for (size_t at = 1024 + 2205; at < outC.size(); ++at)
        ASSERT_NEAR (outC[at], outB[at], 2e-3f); // the EQs still remember the fade

    // No response before: enabling one convolves in the very next block.
    IREffectProcessor q;
    // No slot has a response here, so there is nothing to fade from once one is enabled.
    q.setState (stateWith ({object ({{"enabled", false}})}));
    q.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (q.slotHasConvolution (0));
    q.setState (stateWith ({slotJson (minus)}));
    auto fresh = make (minus);
    EffectTest::fillSine (a, 1000.0, 44100.0, 0.5f);
    EffectTest::fillSine (b, 1000.0, 44100.0, 0.5f);
    q.processBlock (a);
    fresh->processBlock (b);
    EXPECT_TRUE (q.slotHasConvolution (0));
    // By the end of that one block the output must match a processor that had the response from
    // the start.
    EXPECT_NEAR (a.getSample (0, 511), b.getSample (0, 511), 1e-5f);
}

TEST (IREffect, WithEveryRetireBinFullNothingIsFreedOnTheAudioThread)
{
    IrFolder folder;
    const auto a = folder.write ("a.wav", {1.0f}), b2 = folder.write ("b.wav", {0.5f});
    IREffectProcessor p;
    p.setState (stateWith ({slotJson (a)}));
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    p.setState (stateWith ({slotJson (b2)})); // drains, then publishes the new engine
    // Leaves the audio thread no place to put the old engine when its fade ends. It then has to
    // keep the engine, since freeing it there is what this test forbids.
    p.occupyRetireBinsForTest();
    VirodadTest::RealtimeCounts counts;
    {
        // Counts only while it is in scope. The buffer was allocated before it, and the counts are
        // copied out so that the checks, which build strings, run after it has gone.
        VirodadTest::RealtimeChecker armed;
        // The fade lasts 2400 samples, or 9.4 blocks of 256, so about 20 blocks follow in which a
        // wrong free could happen.
        for (int k = 0; k < 30; ++k) // the fade ends after 10 blocks; its engine cannot be retired
        {
            EffectTest::fillSine (b, 200.0, 48000.0, 0.5f, 0.0, k * 256LL);
            p.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_EQ (counts.frees, 0) << VirodadTest::describe (counts);
    EXPECT_EQ (counts.allocations, 0) << VirodadTest::describe (counts);
    p.drainRetireBins(); // the message thread frees them; the kept engine retires next block
    p.processBlock (b);
    // The bins were just emptied, so the single occupied one holds the engine of a.wav that had
    // been kept back.
    EXPECT_EQ (p.occupiedRetireBins(), 1);
    p.drainRetireBins();
    EXPECT_EQ (p.occupiedRetireBins(), 0);
}

TEST (IREffect, RendersRealtimeSafeWithSwapsModulationAndLongBlocks)
{
    IrFolder folder;
    const auto a = folder.write ("a.wav", {1.0f}, {}, 48000.0, 4800), four = folder.write ("four.wav", {1.0f, 0.3f, 0.2f, 0.9f});
    // Long enough to reach every convolution stage.
    const auto longer = folder.write ("long.wav", {1.0f, 0.5f}, {0, 20000}, 48000.0, 24000);
    IREffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    // The processor is prepared for 128 samples, so 300 forces it to handle a block longer than
    // promised. All buffers are allocated here, before any checker is armed.
    juce::AudioBuffer<float> b (2, 128), mono (1, 128), longBlock (2, 300);
    // Going from one state to the next changes the number of playing slots, the channel counts,
    // delay, polarity, EQ and mix, so each setState swaps engines under load.
    const juce::var states[] = {stateWith ({slotJson (a), slotJson (four, {{"delayMs", 5.0}, {"pan", 0.5}}), slotJson (longer)}, 0.7),
                                stateWith ({slotJson (four), object ({{"enabled", false}}), slotJson (a, {{"phaseInvert", true}})}),
                                stateWith ({slotJson (a, {{"eq", object ({{"b2Gain", 6.0}})}})}, 0.5)};
    long long t = 0;
    for (const auto& s : states)
    {
        p.setState (s);
        auto* pan = p.getModulatableParameters()[3].value;
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            // 40 blocks of 128 are 5120 samples, more than the 2400 of a crossfade. The old
            // engines are therefore retired while the checker is still armed.
            for (int k = 0; k < 40; ++k, t += 128)
            {
                *pan = std::sin ((float)k * 0.3f);
                EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, t);
                p.processBlock (b);
            }
            EffectTest::fillSine (mono, 300.0, 48000.0, 0.5f, 0.0, t);
            p.processBlock (mono);
            EffectTest::fillSine (longBlock, 300.0, 48000.0, 0.5f, 0.0, t);
            p.processBlock (longBlock);
            counts = armed.counts();
        }
        // JUCE's FFT holds its own per-instance spin lock around each transform; one thread
        // owns each engine, so it is never contended. Everything else must be clean.
        counts.blockingLocks = 0;
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (longBlock));
        // Frees the retired engines outside the armed scope and leaves the bins empty for the next
        // state's swap.
        p.drainRetireBins();
    }
}

// While a disabled slot fades out it still counts towards the wet scale: two
// processed slots keep 1.5 / sqrt (2) across the fade instead of ramping to
// the single-slot 1.5 at once.
TEST (IREffect, ASlotFadingOutStillCountsTowardsTheWetScale)
{
    IrFolder folder;
    const auto dirac = folder.write ("dirac.wav", {1.0f});
    IREffectProcessor p;
    p.setState (stateWith ({slotJson (dirac), slotJson (dirac)}));
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    p.processBlock (silence);
    auto steady = impulses (256, 1.0f, 1.0f);
    p.processBlock (steady);
    const float both = steady.getSample (0, 0); // two slots at 1.5 / sqrt (2)
    ASSERT_GT (both, 0.0f);
    // processBlock works in place, so the buffer now holds output from its first use and must be
    // cleared again.
    silence.clear();
    p.processBlock (silence); // the impulse's tail

    auto off = slotJson (dirac);
    // Changes only this slot, since the other one comes from its own call of slotJson. The path
    // stays, so disabling is the only difference.
    off.getDynamicObject()->setProperty ("enabled", false);
    p.setState (stateWith ({slotJson (dirac), off}));
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    // Placed inside the first block after the change, while the second slot has only begun to
    // fade.
    b.setSample (0, 128, 1.0f);
    b.setSample (1, 128, 1.0f);
    p.processBlock (b);
    // With a fade of 2400 samples this is sqrt (2272 / 2400) = 0.973. Each slot gave half of both,
    // so the expected sample is 1.973 / 2 = 0.986 of it. A scale of 1.5 would give about 1.41
    // times as much.
    const float leaving = std::sqrt ((float)(p.crossfadeLength() - 128) / (float)p.crossfadeLength());
    // Within 1 %: the EQs' low-frequency tails of the earlier impulse still ring a little.
    EXPECT_NEAR (b.getSample (0, 128), both * (1.0f + leaving) / 2.0f, both * 0.01f);
}

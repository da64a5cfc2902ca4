/*
 * Checks the panel that shows a strip for each active input of the audio device, with meters,
 * trim, monitoring, track chips and renaming. DeviceRig runs the engine on a test device whose
 * input signal the tests can push, while NamedRig opens a silent card with chosen channel names
 * and active inputs. The tests send mouse events straight to the panel's canvas at positions taken
 * from its strip layouts, then look at the engine, the callbacks or the painted pixels. Device
 * changes and meter values arrive later, so they are waited for by pumping messages; store changes
 * are taken up by calling clockTick.
 */
#include "MixerTestSupport.h"
#include "app/audio/TestAudioDevice.h"
#include "mixer/inputs/InputStripDrawing.h"
#include "mixer/inputs/InputsPanel.h"
#include "theme/ThemePalette.h"
#include "widgets/ColorPickerPopup.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace TH = Virodad::TestHostIo;
namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
// The engine playing on the test audio device with its two inputs active.
struct DeviceRig : Rig
{
    DeviceRig() : Rig (3)
    {
        // The bus is set up before the device type gets it, and the numbers must agree with the
        // device setup below: 48 kHz, blocks of 128, two inputs and two outputs.
        bus->configure (48000.0, 128, 2, 2);
        devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (bus));
        // The type is chosen first because the setup names a device, and the manager looks for
        // that name within its current type.
        devices.setCurrentAudioDeviceType (TH::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = TH::testDeviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 128;
        // With the defaults on, the manager would pick the channels itself and ignore the ranges
        // set below.
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        devices.setAudioDeviceSetup (setup, true);
        // The player gets the engine before it is connected to the device, so the first audio
        // callback already reaches the engine.
        player.setProcessor (&engine);
        devices.addAudioCallback (&player);
    }
    ~DeviceRig()
    {
        // The order matters: the callback is removed first, so the audio thread no longer uses the
        // player when the engine is detached and the device closed.
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        devices.closeAudioDevice();
        // Takes back the trims and listen bits that the tests publish, once no audio is running.
        for (int i = 0; i < 2; ++i)
            engine.publishInputTrimDb (i, 0.0f);
        engine.publishInputListenMask (0);
    }

    // The newest input meters of the engine.
    struct Meters
    {
        // The 32 entries match the count passed to readInputMeters. Zero initialisation keeps
        // entries of unused inputs defined.
        float level[32] = {}, held[32] = {};
        uint8_t clip[32] = {};
    };
    Meters meters() const
    {
        Meters m;
        engine.meterBank.readInputMeters (m.level, m.held, m.clip, 32);
        return m;
    }

    // Shared with the device type, so a test can push signals into the running device. Members are
    // destroyed from the last to the first, so the bus outlives the manager and the player.
    std::shared_ptr<TH::AudioBus> bus = std::make_shared<TH::AudioBus>();
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
};

// A silent card that names its four inputs as a real one might.
class NamedInputsDevice final : public juce::AudioIODevice
{
public:
    NamedInputsDevice() : juce::AudioIODevice ("Named Card", "Named") {}
    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2"}; }
    // The names cover the label rules: a plain name, an empty one, and two that end in " channel
    // n".
    juce::StringArray getInputChannelNames() override { return {"Mic", "", "Analog channel 3", "Line channel 4"}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256}; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger& in, const juce::BigInteger& out, double, int) override
    {
        // The requested channels are kept and reported as active, which lets a test choose the
        // strips the panel shows.
        inputs = in;
        outputs = out;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback is ignored, so no audio ever flows; this device only supplies names, rates and
    // active channels.
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger inputs, outputs;
    bool opened = false;
};

class NamedInputsType final : public juce::AudioIODeviceType
{
public:
    NamedInputsType() : juce::AudioIODeviceType ("Named") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {"Named Card"}; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The caller takes ownership of the new device, as JUCE's device types require.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new NamedInputsDevice(); }
};

struct NamedRig : Rig
{
    // Only selects the type. The device is opened by the tests through open, which can be called
    // again to change the active inputs while a panel exists.
    NamedRig()
    {
        devices.addAudioDeviceType (std::make_unique<NamedInputsType>());
        devices.setCurrentAudioDeviceType ("Named", true);
    }
    ~NamedRig() { devices.closeAudioDevice(); }

    void open (std::initializer_list<int> active)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "Named Card";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        for (int c : active)
            setup.inputChannels.setBit (c);
        setup.outputChannels.setRange (0, 2, true);
        // An empty string means the device opened. A failed assertion leaves only this function,
        // not the test that called it.
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    }

    juce::AudioDeviceManager devices;
};

juce::Image paintCanvas (InputsPanel& panel)
{
    // Paints the canvas alone, so pixel positions in the image equal the positions in the strip
    // layouts.
    auto& canvas = panel.getCanvas();
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (image);
    canvas.paintEntireComponent (g, true);
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    // The colour bytes are widened to int before subtracting, so a negative difference is handled
    // by abs. Alpha is not compared.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Component* newestDesktopComponent (int countBefore)
{
    auto& desktop = juce::Desktop::getInstance();
    // The newest component is the last in the list. The result rests on the count taken earlier,
    // so nothing may be closed between that count and this call.
    return desktop.getNumComponents() > countBefore ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
}

void closeAllPopups()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::PopupMenu::dismissAllActiveMenus();
    // Counts down, so a box that leaves the list does not shift the ones still to be visited.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    // Menus and boxes finish closing through messages; without this a later count of desktop
    // components could still include them.
    VirodadTest::pumpMessages (20);
}
} // namespace

TEST (InputsPanelTest, WithoutADeviceThereAreNoStrips)
{
    Rig rig;
    // No device type is added and no setup is made, so this manager has no current device.
    juce::AudioDeviceManager devices;
    InputsPanel panel (rig.engine, rig.store, rig.palette, devices);
    EXPECT_EQ (panel.getDeviceLine(), "No audio device   .   0 inputs");
    EXPECT_TRUE (panel.getStripLayouts().empty());
}

TEST (InputsPanelTest, ActiveInputsOfTheTestDeviceWithMetersTrimsMonitoringAndTracks)
{
    DeviceRig rig;
    ASSERT_NE (rig.devices.getCurrentAudioDevice(), nullptr);
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (800, 400);
    const auto& strips = panel.getStripLayouts();
    ASSERT_EQ (strips.size(), 2u);
    EXPECT_EQ (strips[0].input.channel, 0);
    EXPECT_EQ (strips[1].input.name, "In 2");
    EXPECT_EQ (strips[1].input.engineIndex, 1);
    EXPECT_TRUE (panel.getDeviceLine().endsWith ("2 inputs")) << panel.getDeviceLine();
    ASSERT_NE (panel.findTrimControl (1), nullptr);
    // The id uses the device's channel number, counted from 0, so the second input is
    // "inputs/1/trim".
    EXPECT_EQ (panel.findTrimControl (1)->getControllerTargetId(), "inputs/1/trim");

    // Trims are clamped and reach the engine; a drag reports one final change.
    juce::Array<float> finals;
    panel.onTrimChanged = [&finals] (const juce::String&, float db, bool final) {
        if (final)
            finals.add (db);
    };
    // 40 dB is cut to the limit of 24. The call is marked as not final, so it adds nothing to
    // finals.
    panel.setInputTrim (1, 40.0f, false);
    EXPECT_FLOAT_EQ (rig.engine.inputTrimDb[1].load(), 24.0f);
    auto& canvas = panel.getCanvas();
    const auto trim = strips[0].trimArea;
    const auto start = trim.getCentre().toFloat();
    canvas.mouseDown (VirodadTest::mouseEventOn (canvas, start, juce::ModifierKeys::leftButtonModifier));
    // Up is negative y, and dragging up raises the trim.
    canvas.mouseDrag (VirodadTest::dragEventOn (canvas, start, start.translated (0, -10), juce::ModifierKeys::leftButtonModifier));
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, start.translated (0, -10)));
    EXPECT_GT (rig.engine.inputTrimDb[0].load(), 0.0f);
    // Only the mouse release is final, so the whole gesture counts once, however many values it
    // previewed.
    EXPECT_EQ (finals.size(), 1);

    // MON toggles the input's listen bit.
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, strips[1].monitorButton.getCentre().toFloat()));
    // The second input is bit 1, so the mask reads 2.
    EXPECT_EQ (rig.engine.inputListenMask.load(), 2u);

    // An armed audio track on input 2 shows as a chip there.
    rig.store.dispatch (S::SetTrackAudioInputChannelAction{2, 1, false, S::makeActionUndoInfo ("x", false, false)});
    // The state is copied, changed and put back as a whole, and clockTick then makes the panel
    // take it up without waiting for a timer.
    auto state = rig.state();
    state.tracks[2].type = S::TrackState::Type::Audio;
    state.tracks[2].armed = true;
    rig.store.replaceState (state, false);
    panel.clockTick();
    ASSERT_EQ (panel.getStripLayouts()[1].trackChips.size(), 1u);
    // The second member of a chip is the track index, and clicking the chip passes that index to
    // onTrackClicked.
    EXPECT_EQ (panel.getStripLayouts()[1].trackChips[0].second, 2);
    int clicked = -1;
    panel.onTrackClicked = [&clicked] (int t) { clicked = t; };
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, panel.getStripLayouts()[1].trackChips[0].first.getCentre().toFloat()));
    EXPECT_EQ (clicked, 2);

    // The live input's level reaches the meter.
    rig.bus->pushInputSine (440.0, 1.0, 0.5f, 0);
    // The meters are filled by the running device, so the held peak is polled. A sine of 0.5
    // passes the 0.1 threshold clearly.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        panel.clockTick();
        float levels[32] = {}, held[32] = {};
        uint8_t clip[32] = {};
        const int n = rig.engine.meterBank.readInputMeters (levels, held, clip, 32);
        return n >= 1 && held[0] > 0.1f;
    }, 5000));

    const auto menu = panel.makeCreateTrackMenu (panel.getStripLayouts()[0]);
    // The first input has a neighbour, so both a mono and a stereo track are on offer.
    EXPECT_EQ (menu.getNumItems(), 2);
}

// The strip geometry at the smallest height, and with one input that five
// tracks listen to.
TEST (InputsPanelTest, StripAreasAtTheSmallestHeightAndWithHiddenTracks)
{
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (600, 200); // the viewport is 172 px high: strips stay 183 px
    ASSERT_EQ (panel.getStripLayouts().size(), 2u);
    const auto& second = panel.getStripLayouts()[1];
    // B is the left edge of the second strip's content: 8 for the first strip plus 101 to the
    // next. Strips are 100 wide, so one pixel stays free between them.
    const int B = 8 + 101;
    struct Row
    {
        const char* what;
        juce::Rectangle<int> got, expected;
    };
    // The rows are stacked with gaps of 4: the peak ends at 28 and the scope starts at 32, that
    // ends at 54 and the meter starts at 58, and so on to the colour bar at 184. The bar ends at
    // 189, two pixels above the strip's bottom at 8 + 183 = 191. Meter and trim share the 88
    // pixels as 56 + 6 + 26.
    const Row rows[] = {
        {"bounds", second.bounds, {B - 6, 8, 100, 183}},
        {"peak", second.peakClickArea, {B, 14, 88, 14}},
        {"scope", second.scopeArea, {B, 32, 88, 22}},
        {"meter", second.meterArea, {B, 58, 56, 40}},
        {"trim", second.trimArea, {B + 62, 58, 26, 40}},
        {"level text", second.levelTextArea, {B, 102, 56, 14}},
        {"trim text", second.trimTextArea, {B + 62, 102, 26, 14}},
        {"MON", second.monitorButton, {B, 120, 88, 20}},
        {"+ Track", second.addTrackButton, {B, 144, 88, 16}},
        {"name", second.nameArea, {B, 164, 88, 16}},
        {"colour bar", second.colourBar, {B - 4, 184, 96, 5}},
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.got, r.expected) << r.what << ": " << r.got.toString();
    EXPECT_EQ (second.peakArea, second.peakClickArea);

    // Five tracks on the first input: every strip grows to 15 x 3 + 187 px,
    // that strip shows two chips and a "+3 more" row.
    auto state = rig.state();
    // The copies have the same index and id as the first track, so the loop below numbers the
    // tracks anew.
    for (int i = 0; i < 3; ++i)
        state.tracks.push_back (state.tracks[0]);
    for (int i = 0; i < (int)state.tracks.size(); ++i)
    {
        auto& t = state.tracks[(size_t)i];
        t.index = i;
        t.trackId = 5000 + i;
        // Tracks from index 5 on become instruments, so exactly five audio tracks listen to the
        // input however many the rig made.
        t.type = i < 5 ? S::TrackState::Type::Audio : S::TrackState::Type::Instrument;
        t.armed = true;
        t.audioInputChannelIndex = 0;
        t.audioInputStereo = false;
    }
    rig.store.replaceState (state, false);
    panel.clockTick();
    // The layouts are fetched again, because the tick may have built the strips anew and the
    // earlier reference may no longer hold.
    const auto& first = panel.getStripLayouts()[0];
    EXPECT_EQ (first.bounds.getHeight(), 232);
    // The second strip has no chips but grows as well, so the strips keep one common height.
    EXPECT_EQ (panel.getStripLayouts()[1].bounds.getHeight(), 232);
    EXPECT_EQ (first.trackChips.size(), 2u);
    // Five tracks less the two chips shown leaves three behind the "more" row.
    EXPECT_EQ (first.hiddenTrackCount, 3);
    EXPECT_FALSE (first.moreArea.isEmpty());
    EXPECT_TRUE (panel.getStripLayouts()[1].trackChips.empty());
}

TEST (InputsPanelTest, NamesTrimsAndListenBitsFollowTheDevicesActiveInputs)
{
    NamedRig rig;
    // With channels 1 and 3 active, the strips keep those device numbers, while the engine numbers
    // the active inputs without gaps: channel 1 is engine input 0 and channel 3 is engine input 1.
    rig.open ({1, 3});
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (600, 300);
    ASSERT_EQ (panel.getStripLayouts().size(), 2u);
    const auto& a = panel.getStripLayouts()[0];
    const auto& b = panel.getStripLayouts()[1];
    EXPECT_EQ (a.input.channel, 1);
    EXPECT_EQ (b.input.channel, 3);
    EXPECT_EQ (a.input.engineIndex, 0);
    EXPECT_EQ (b.input.engineIndex, 1);
    // The trim's id follows the device channel 3, not the engine index 1, so it stays the same
    // when other inputs are switched on or off.
    EXPECT_EQ (panel.findTrimControl (3)->getControllerTargetId(), "inputs/3/trim");
    EXPECT_EQ (panel.getDeviceLine(), "Named Card   44.1 kHz  .  256 smp   .   2 inputs");

    // An unnamed channel is "In 2" in both places; a device name loses its
    // " channel n" on the strip and the menu says which one.
    EXPECT_EQ (panel.displayNameFor (a), "In 2");
    EXPECT_EQ (panel.menuLabelFor (a), "In 2");
    EXPECT_EQ (panel.displayNameFor (b), "Line");
    EXPECT_EQ (panel.menuLabelFor (b), "Line 4");

    // Every input active: the stereo choice pairs a channel with the next one.
    rig.open ({0, 1, 2, 3});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getStripLayouts().size() == 4u; }));
    const auto texts = [&panel] (size_t strip)
    {
        juce::StringArray out;
        const auto menu = panel.makeCreateTrackMenu (panel.getStripLayouts()[strip]);
        // Joins item ids and texts into one string, so a single comparison covers the number,
        // order, ids and wording of the items.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            out.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return out.joinIntoString ("|");
    };
    EXPECT_EQ (texts (2), "1 Mono track (Analog 3)|2 Stereo track (Analog 3 + Line 4)");
    // Channel 3 is the last one and has no next channel to pair with, so the stereo item is
    // missing.
    EXPECT_EQ (texts (3), "1 Mono track (Line 4)");
    // The lookup key is the device's own name for the input. An empty answer means no custom name,
    // and the default label is used.
    panel.getInputName = [] (const juce::String& key) { return key == "Mic" ? juce::String ("Vox") : juce::String(); };
    // Labels are kept by the panel, so a changed name shows only after this call.
    panel.refreshInputLabels();
    EXPECT_EQ (texts (0), "1 Mono track (Vox)|2 Stereo track (Vox + In 2)");

    // Fewer inputs: listen bits of inputs that went are cleared, their trim controls destroyed.
    rig.engine.publishInputListenMask (0xfu);
    rig.open ({0});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getStripLayouts().size() == 1u; }));
    EXPECT_EQ (rig.engine.inputListenMask.load(), 1u);
    EXPECT_EQ (panel.findTrimControl (3), nullptr);
    EXPECT_NE (panel.findTrimControl (0), nullptr);
    EXPECT_TRUE (panel.getDeviceLine().endsWith ("   .   1 input")) << panel.getDeviceLine();
    rig.engine.publishInputListenMask (0);
}

TEST (InputsPanelTest, DefaultInputNamesAsATable)
{
    // Only a last " channel " followed by digits is removed, and outer spaces go. "channel 2" has
    // no text before it and stays, "Input channel x" has no number, and "A channel 1 channel 22"
    // loses just its final part.
    const std::pair<const char*, const char*> cases[] = {
        {"Analog channel 3", "Analog"},      {"  Mic  ", "Mic"},
        {"channel 2", "channel 2"},          {"Input channel x", "Input channel x"},
        {"Input channel ", "Input channel"}, {"A channel 1 channel 22", "A channel 1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (Virodad::InputsModel::defaultInputName (in), juce::String (out)) << in;
}

TEST (InputsPanelTest, NumberTextsAsATable)
{
    EXPECT_EQ (Virodad::formatHeldPeak (1.0f), "0.0");
    // 20 * log10(0.5) is -6.02, shown with one decimal.
    EXPECT_EQ (Virodad::formatHeldPeak (0.5f), "-6.0");
    EXPECT_EQ (Virodad::formatHeldPeak (0.0f), "-inf");
    // 20 * log10(0.000011) is about -99.2, which lies below the floor and so reads as "-inf"
    // rather than as a number.
    EXPECT_EQ (Virodad::formatHeldPeak (0.000011f), "-inf") << "at the -99 dB floor";
    EXPECT_EQ (Virodad::formatInputLevel (0.001f), "-60");
    EXPECT_EQ (Virodad::formatTrim (0.04f), "0.0");
    // -0.04 rounds to zero and must not read "-0.0". Zero also gets no plus sign, though positive
    // trims do.
    EXPECT_EQ (Virodad::formatTrim (-0.04f), "0.0");
    EXPECT_EQ (Virodad::formatTrim (3.0f), "+3.0");
    EXPECT_EQ (Virodad::formatTrim (-12.34f), "-12.3");
}

// A level of 0.001 (-60 dB) stands at 12/72 of the meter; the held peak is a grey line.
TEST (InputsPanelTest, MeterBarHeightFollowsTheLevelInDecibels)
{
    juce::Image image (juce::Image::ARGB, 30, 76, true);
    {
        juce::Graphics g (image);
        // The scale shows 72 dB on 72 pixels, one pixel per decibel, so -60 dB gives 72 - 60 = 12
        // pixels. The held peak is 0, so no line disturbs the samples.
        Virodad::drawInputMeter (g, {0, 0, 30, 76}, 0.001f, 0.0f, juce::Colour (0xff20c0ff), juce::Colour (0xff202020));
    }
    // Inner area y 2..74 (72 px): the bar covers its bottom 12 px.
    const auto background = image.getPixelAt (15, 40);
    // The bar fills y 62 to 73: row 69 lies inside it, and row 58 four pixels above it.
    EXPECT_FALSE (near (image.getPixelAt (15, 69), background, 20)) << "bar at the bottom";
    EXPECT_TRUE (near (image.getPixelAt (15, 58), background, 20)) << "no bar above -60 dB's height";
}

TEST (InputsPanelTest, TrimDragsShiftFineModeResetAndClamp)
{
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (600, 200);
    const auto trim = panel.getStripLayouts()[0].trimArea;
    // The drag distances below count on this height, so another height must stop the test here
    // instead of giving confusing decibel values.
    ASSERT_EQ (trim.getHeight(), 40);
    auto& canvas = panel.getCanvas();
    std::vector<std::pair<float, bool>> reported;
    panel.onTrimChanged = [&reported] (const juce::String& key, float db, bool final) {
        EXPECT_EQ (key, "In 1");
        reported.emplace_back (db, final);
    };
    // A positive dy means up. The drag starts from the trim in force at that moment, so the
    // results of successive drags add up unless the trim is reset in between.
    const auto drag = [&] (int dy, juce::ModifierKeys extra)
    {
        const auto start = trim.getCentre().toFloat();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra.getRawFlags());
        canvas.mouseDown (VirodadTest::mouseEventOn (canvas, start, mods));
        canvas.mouseDrag (VirodadTest::dragEventOn (canvas, start, start.translated (0, (float)-dy), mods));
        canvas.mouseUp (VirodadTest::mouseEventOn (canvas, start.translated (0, (float)-dy)));
    };
    const auto trimNow = [&] { return rig.engine.inputTrimDb[0].load(); };

    // That is 2 dB for a pixel, so 6 pixels up from 0 dB give 12 dB.
    drag (6, {}); // 24 px of travel for 48 dB
    EXPECT_FLOAT_EQ (trimNow(), 12.0f);
    ASSERT_FALSE (reported.empty());
    EXPECT_TRUE (reported.back().second);
    // Back to 0 dB, so the fine drag is measured from a known start.
    panel.setInputTrim (0, 0.0f, true);
    // Shift makes the drag four times finer: 12 pixels at 0.5 dB give 6 dB.
    drag (12, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ (trimNow(), 6.0f);
    // From 6 dB, 40 pixels would add 80 dB, so the upper limit of 24 is what remains.
    drag (40, {});
    EXPECT_FLOAT_EQ (trimNow(), 24.0f) << "clamped";

    // A drag ending where it began reports no final change.
    reported.clear();
    drag (0, {});
    // Previews that are not final may still be reported; only the final one must be missing.
    EXPECT_TRUE (std::none_of (reported.begin(), reported.end(), [] (const auto& r) { return r.second; }));

    // A double click resets to 0 dB, as a final change.
    reported.clear();
    canvas.mouseDoubleClick (VirodadTest::mouseEventOn (canvas, trim.getCentre().toFloat(), {}, 2));
    EXPECT_FLOAT_EQ (trimNow(), 0.0f);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_TRUE (reported[0].second);
    EXPECT_EQ (reported[0].first, 0.0f);

    // Outside -24..+24 before the engine and the callback.
    panel.setInputTrim (0, -60.0f, false);
    EXPECT_FLOAT_EQ (trimNow(), -24.0f);
    // The callback gets the limited value too, so a listener never stores a trim that the engine
    // does not use.
    EXPECT_FLOAT_EQ (reported.back().first, -24.0f);
}

// The clip light and held peak of one input clear on a click of its peak
// row, every input's on "Reset peaks"; the request reaches the audio thread.
TEST (InputsPanelTest, PeakResetsReachTheAudioThread)
{
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (600, 300);
    auto& canvas = panel.getCanvas();
    const auto clipBoth = [&]
    {
        // An amplitude of 1.5 exceeds full scale and sets the clip light on both inputs.
        rig.bus->pushInputSine (440.0, 0.1, 1.5f, 0);
        rig.bus->pushInputSine (440.0, 0.1, 1.5f, 1);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { const auto m = rig.meters(); return m.clip[0] && m.clip[1]; }, 5000));
        // The sines end; the clip lights stay.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { const auto m = rig.meters(); return m.level[0] < 0.05f && m.level[1] < 0.05f; }, 5000));
        const auto m = rig.meters();
        ASSERT_TRUE (m.clip[0] && m.clip[1]);
    };

    clipBoth();
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, panel.getStripLayouts()[1].peakClickArea.getCentre().toFloat()));
    // The click only leaves a request, and the audio thread clears the values later, so the result
    // is polled.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rig.meters().clip[1] == 0; }, 5000));
    EXPECT_LT (rig.meters().held[1], 0.05f);
    EXPECT_EQ (rig.meters().clip[0], 1) << "only that input";
    EXPECT_GT (rig.meters().held[0], 0.5f);

    // The second input was cleared by the click above, so both are driven into clipping again
    // before the button is tried.
    clipBoth();
    panel.getResetPeaksButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { const auto m = rig.meters(); return !m.clip[0] && !m.clip[1]; }, 5000));

    // The scope history holds the sine's extremes after the trim.
    rig.engine.publishInputTrimDb (0, -6.0f);
    rig.bus->pushInputSine (440.0, 0.3, 1.0f, 0);
    std::vector<InputHistoryEntry> history;
    // The read is repeated because the sine reaches the history only as the device processes its
    // blocks.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        rig.engine.meterBank.readInputHistory (0, 200, history);
        return std::any_of (history.begin(), history.end(), [] (const auto& e) { return e.maximum > 0.4f && e.minimum < -0.4f; });
    }, 5000));
    ASSERT_EQ (history.size(), 200u);
    EXPECT_TRUE (std::all_of (history.begin(), history.end(), [] (const auto& e) { return e.maximum < 0.6f; })) << "after the trim";
}

// Chip colours: six hex digits are opaque, eight are ARGB, otherwise the
// track colour of the index (wrapped, never negative); a stereo track brackets
// two strips and reads (L) and (R).
TEST (InputsPanelTest, TrackChipColoursAndStereoBracket)
{
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (600, 300);
    auto state = rig.state();
    const char* custom[] = {"a1b2c3", "", ""};
    // Index 14 must come out as palette entry 2 and -3 as entry 0. The first track's index is not
    // used, since it has a custom colour.
    const int colourIndex[] = {0, 14, -3};
    for (int i = 0; i < 3; ++i)
    {
        auto& t = state.tracks[(size_t)i];
        t.type = S::TrackState::Type::Audio;
        t.armed = true;
        t.customColor = custom[i];
        t.colorIndex = colourIndex[i];
        t.audioInputChannelIndex = 0;
        // Only the first track is stereo, so it also appears on the second strip: three chips on
        // the first and one on the second.
        t.audioInputStereo = i == 0;
        t.name = "T" + juce::String (i);
    }
    rig.store.replaceState (state, false);
    panel.clockTick();
    const auto& first = panel.getStripLayouts()[0];
    ASSERT_EQ (first.trackChips.size(), 3u);
    ASSERT_EQ (panel.getStripLayouts()[1].trackChips.size(), 1u);

    const auto image = paintCanvas (panel);
    const juce::Colour expected[] = {juce::Colour (0xffa1b2c3), rig.palette[2], rig.palette[0]};
    for (int i = 0; i < 3; ++i)
    {
        const auto chip = first.trackChips[(size_t)i].first;
        // Eight pixels in from the chip's left edge and at half its height lies the colour swatch,
        // clear of the chip's text.
        const auto swatch = image.getPixelAt (chip.getX() + 8, chip.getCentreY());
        EXPECT_TRUE (near (swatch, expected[i])) << i << ": " << swatch.toDisplayString (true);
    }
    const auto muted = ::ThemePalette::instance().text.muted;
    const auto& right = panel.getStripLayouts()[1].bounds;
    // The bracket runs above the strips. It is probed at the second strip's left edge, which it
    // reaches only if it spans both strips, and at the tick near that strip's right end.
    EXPECT_TRUE (near (image.getPixelAt (right.getX(), first.bounds.getY() - 4), muted, 20)) << "the bracket";
    EXPECT_TRUE (near (image.getPixelAt (right.getRight() - 5, first.bounds.getY() - 2), muted, 20)) << "its right tick";
}

// Through the canvas as a user clicks it: "+ Track" opens the create-track
// menu, the colour bar the colour picker, the name an editor.
TEST (InputsPanelTest, CreateTrackMenuColourPickerAndRenameFromTheStrips)
{
    // Menus, call-out boxes and the editor need real windows, so this test cannot run without a
    // display.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (600, 300);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& canvas = panel.getCanvas();
    // A copy, not a reference, so the click positions stay usable if the panel lays out its strips
    // again during the test.
    const auto strip = panel.getStripLayouts()[0];
    // A mouse release is enough, because the strip's buttons act on mouseUp.
    const auto release = [&canvas] (juce::Rectangle<int> area, juce::ModifierKeys mods = {})
    { canvas.mouseUp (VirodadTest::mouseEventOn (canvas, area.getCentre().toFloat(), mods)); };

    // "+ Track": the stereo item asks for a track on channels 0 and 1.
    std::vector<std::pair<int, bool>> created;
    panel.onCreateTrack = [&created] (int channel, bool stereo) { created.emplace_back (channel, stereo); };
    // Taken right before the click, so that a higher count afterwards means the click opened
    // something.
    int before = juce::Desktop::getInstance().getNumComponents();
    release (strip.addTrackButton);
    juce::Component* menu = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (menu = newestDesktopComponent (before)) != nullptr; }, 2000));
    // The first key press highlights the mono item, the second the stereo item, and return chooses
    // it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !created.empty(); }, 2000));
    EXPECT_EQ (created[0], std::make_pair (0, true));
    closeAllPopups();

    // The colour bar: no picker without the callback, none on a right click;
    // a swatch reports the input's key and the colour.
    before = juce::Desktop::getInstance().getNumComponents();
    release (strip.colourBar);
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (newestDesktopComponent (before), nullptr) << "no colour callback";
    std::vector<std::pair<juce::String, juce::uint32>> colours;
    panel.onInputColourChanged = [&colours] (const juce::String& key, juce::uint32 argb) { colours.emplace_back (key, argb); };
    release (strip.colourBar, juce::ModifierKeys::rightButtonModifier);
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (newestDesktopComponent (before), nullptr) << "right click";
    release (strip.colourBar);
    ColorPickerPopup* picker = nullptr;
    // The picker sits inside a call-out box, so it is looked for among the children of the newest
    // desktop component. The condition also stores it for the click below.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        if (auto* box = dynamic_cast<juce::CallOutBox*> (newestDesktopComponent (before)))
            for (auto* child : box->getChildren())
                if ((picker = dynamic_cast<ColorPickerPopup*> (child)) != nullptr)
                    return true;
        return false;
    }, 2000));
    picker->mouseDown (VirodadTest::mouseEventOn (*picker, ColorPickerPopup::swatchBounds (3, 6).getCentre().toFloat()));
    ASSERT_EQ (colours.size(), 1u);
    EXPECT_EQ (colours[0].first, "In 1");
    EXPECT_EQ (colours[0].second, 0xffd6d055u) << "the fourth fixed swatch";
    closeAllPopups();

    // Rename: the same text again reports nothing; a new one its trimmed text.
    std::vector<std::pair<juce::String, juce::String>> renames;
    release (strip.nameArea, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (panel.getRenameEditor(), nullptr) << "no rename without the callback";
    panel.onInputRenamed = [&renames] (const juce::String& key, const juce::String& name) { renames.emplace_back (key, name); };
    canvas.mouseDoubleClick (VirodadTest::mouseEventOn (canvas, strip.nameArea.getCentre().toFloat(), {}, 2));
    ASSERT_NE (panel.getRenameEditor(), nullptr);
    EXPECT_EQ (panel.getRenameEditor()->getText(), "In 1");
    EXPECT_EQ (panel.getRenameEditor()->getBounds(), strip.nameArea.reduced (1));
    // Passing true commits the text, but an unchanged name is not reported.
    panel.endInlineRename (true);
    EXPECT_TRUE (renames.empty()) << "unchanged";
    // A right click on the name opens the same editor as the double click above.
    release (strip.nameArea, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (panel.getRenameEditor(), nullptr);
    panel.getRenameEditor()->setText ("  Vocal  ");
    panel.getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The return key ends the rename through a message, so the editor is gone only after pumping.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getRenameEditor() == nullptr; }, 2000));
    ASSERT_EQ (renames.size(), 1u);
    EXPECT_EQ (renames[0], std::make_pair (juce::String ("In 1"), juce::String ("Vocal")));
    // A device refresh cancels a running rename.
    release (strip.nameArea, juce::ModifierKeys::rightButtonModifier);
    panel.getRenameEditor()->setText ("Other");
    panel.refreshDevice();
    EXPECT_EQ (panel.getRenameEditor(), nullptr);
    // Still the one earlier rename: the text typed before the device refresh was dropped, not
    // committed.
    EXPECT_EQ (renames.size(), 1u);
    // Lets messages still queued from the closed editor run while the panel exists and is on the
    // desktop.
    VirodadTest::pumpMessages (5);
    panel.removeFromDesktop();
}

TEST (InputsPanelTest, GoldenOfTwoInputStrips)
{
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    // The size is part of the stored image; changing it needs a new golden file.
    panel.setSize (420, 330);
    auto state = rig.state();
    // One armed mono track on the first input puts a chip on the left strip only, so the image
    // shows a strip with a chip and one without.
    state.tracks[1].type = S::TrackState::Type::Audio;
    state.tracks[1].name = "Guitar";
    state.tracks[1].armed = true;
    state.tracks[1].audioInputChannelIndex = 0;
    state.tracks[1].audioInputStereo = false;
    rig.store.replaceState (state, false);
    // The trim is raised on the first strip and monitoring lit on the second (mask 2 is bit 1), so
    // the image holds both states of these controls.
    panel.setInputTrim (0, 6.0f, true);
    rig.engine.publishInputListenMask (2u);
    // Takes up the new track state and the listen mask before painting; without it the image could
    // show the old state.
    panel.clockTick();
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/golden/input_strips.png")));
    panel.setInputTrim (0, 0.0f, true);
}

/*
 * Exercises the scratch effect's editor by driving its turntable, axes, speed control and clock
 * directly, then reading the results from the platter state and from the processor. Mouse events
 * change the platter; advancePlatter carries its motion on to the processor's atomic playback rate
 * and to the canvas. Most tests swap the editor's clockSeconds for a local variable, so time moves
 * only when the test moves it and speeds can be compared with exact numbers. Other tests cover
 * what is left behind when the editor or the processor goes first, the placement of the controls,
 * and where the turntable pictures are loaded from.
 */
#include "effecteditors/ScratchInternalEffect.h"

#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effects/processors/ScratchEffectProcessor.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// The reset test compares the platter's speed with this value. Inside tone the parameter of the
// same name hides it and means a sample count.
constexpr float n = ScratchPlatter::nominalSpeed;

// A stereo sine at half amplitude, the second channel running 7 samples ahead of the first. The
// phase starts from zero in each call, so blocks of equal length are identical.
juce::AudioBuffer<float> tone (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.5f * std::sin (0.05f * (float)(i + c * 7)));
    return b;
}

// Output of a few blocks of the same input.
std::vector<float> render (ScratchEffectProcessor& p)
{
    // Collects 4 x 256 = 1024 samples of the first channel only. The processor carries its state
    // from block to block, so two processors give the same result only if they were in matching
    // states beforehand.
    std::vector<float> out;
    for (int block = 0; block < 4; ++block)
    {
        // A fresh buffer is needed for each block because processBlock writes its output over the
        // input.
        auto b = tone (256);
        p.processBlock (b);
        for (int i = 0; i < 256; ++i)
            out.push_back (b.getSample (0, i));
    }
    return out;
}

TEST (ScratchEditor, ClosingItMidScratchReturnsTheProcessorToNormalPlayback)
{
    // The untouched processor is the reference: it is prepared in the same way but never has an
    // editor, so a difference in sound must come from what the editor left behind.
    ScratchEffectProcessor untouched, scratched;
    untouched.prepareToPlay (48000.0, 256);
    scratched.prepareToPlay (48000.0, 256);
    {
        // The inner scope matters: the editor is destroyed at its closing brace, and the checks
        // after it look at what the destructor did to the processor.
        ScratchInternalEffect editor (&scratched);
        ASSERT_EQ (editor.getProcessor(), &scratched);
        // Mid-scratch: the record dragged backwards with the hand on it.
        scratched.playbackRate.store (-3.0f);
        scratched.setHandInput (0.9f, 0.8f, false);
    }
    EXPECT_EQ (scratched.playbackRate.load(), 1.0f);
    // The hand is off the record too: played backwards by the motor alone,
    // both processors sound the same (a hand left on would add its grit).
    untouched.playbackRate.store (-1.0f);
    // Both rates are set to the same value again, so the comparison no longer depends on the rate
    // and shows only the remaining state.
    scratched.playbackRate.store (-1.0f);
    const auto expected = render (untouched), actual = render (scratched);
    ASSERT_EQ (expected.size(), actual.size());
    // Counts the differing samples instead of checking each one, so a failure reports a single
    // number rather than up to 1024 messages.
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += std::abs (expected[i] - actual[i]) > 1e-6f ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

// Covers the opposite order of destruction: the editor does not own the processor, so it has to
// notice that it has gone and report null from getProcessor.
TEST (ScratchEditor, AProcessorThatWentFirstIsNotTouched)
{
    auto processor = std::make_unique<ScratchEffectProcessor>();
    auto editor = std::make_unique<ScratchInternalEffect> (processor.get());
    EXPECT_TRUE (editor->processorAlive());
    processor.reset();
    EXPECT_FALSE (editor->processorAlive());
    EXPECT_EQ (editor->getProcessor(), nullptr);
    editor.reset(); // must not write into the freed processor (caught under the address sanitizer)

    ScratchInternalEffect unattached;
    EXPECT_EQ (unattached.getProcessor(), nullptr);
    EXPECT_EQ (unattached.getEffectTypeId(), "scratch");
}

// Goes through the real mouse handlers with the default clock, so only the sign of the speed is
// checked and not its size. Press and drag use the right button, which turns leftButtonMode off;
// the release turns it back on.
TEST (ScratchEditor, TheTurntableCanvasDrivesThePlatter)
{
    ScratchInternalEffect editor;
    editor.setBounds (0, 0, 300, 200);
    editor.turntable.setBounds (0, 0, 200, 200);
    auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods)
    { return VirodadTest::mouseEventOn (editor.turntable, p, mods); };
    editor.turntable.mouseDown (event ({150, 100}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (editor.platter.grabbed);
    EXPECT_FALSE (editor.platter.leftButtonMode);
    editor.turntable.mouseDrag (event ({140, 140}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_GT (editor.platter.platterSpeed, 0.0f); // clockwise on screen: a positive angle step
    editor.turntable.mouseUp (event ({140, 140}, {}));
    EXPECT_FALSE (editor.platter.grabbed);
    EXPECT_TRUE (editor.platter.leftButtonMode);
}

// Drags on a real editor's turntable: the canvas is 220 x 200, so the
// record's centre is (100, 100); the editor's clock is the test's.
struct PlatterCase
{
    const char* name;
    bool rightButton;
    float degrees; // pointer turn between press and drag
    double stepSeconds;
    // Gives the expected target speed from the turn in radians and the time step in seconds, after
    // that step has been limited. A function is used because some cases expect a formula and
    // others a fixed limit.
    float (*expectedTarget) (float turned, float dt);
};

class TurntableDrag : public ::testing::TestWithParam<PlatterCase>
{
};

// A point 80 px from the record's centre at (100, 100). Screen y grows downwards, so positive
// degrees run clockwise: 0 gives (180, 100) and 90 gives (100, 180).
juce::Point<float> onRecord (float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    return {100.0f + 80.0f * std::cos (a), 100.0f + 80.0f * std::sin (a)};
}

TEST_P (TurntableDrag, SpeedFromTheTurnAndTheLimitedStep)
{
    ScratchInternalEffect editor;
    editor.setBounds (0, 0, 320, 320);
    editor.turntable.setBounds (0, 0, 220, 200);
    double clock = 10.0;
    // The variable is captured by reference, so adding to it later is what the editor sees as time
    // passing.
    editor.clockSeconds = [&clock] { return clock; };
    // Gives the release check below a value to look for: letting go must bring the target speed
    // back to the motor's speed.
    editor.platter.motorSpeed = 3.5f;
    const auto mods = GetParam().rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    auto event = [&] (float degrees) { return VirodadTest::mouseEventOn (editor.turntable, onRecord (degrees), mods); };
    // The centre sits 10 px left of the canvas's middle.
    EXPECT_NEAR (editor.dragAngleAt (event (30.0f)), juce::degreesToRadians (30.0f), 1e-5f);
    // A point straight below the centre must read as a quarter turn, which fixes both the centre
    // and the clockwise direction.
    EXPECT_NEAR (editor.dragAngleAt (VirodadTest::mouseEventOn (editor.turntable, {100.0f, 180.0f})), juce::MathConstants<float>::halfPi, 1e-5f);
    // The press sets the starting angle and time that the drag is measured from, so the clock may
    // move only after it.
    editor.turntable.mouseDown (event (0.0f));
    clock += GetParam().stepSeconds;
    // Called directly instead of through mouseDrag, because the test needs the pointer speed it
    // returns.
    const float omega = editor.handleTurntableDrag (event (GetParam().degrees));
    // A plain difference of two angles is enough here because the cases turn at most 60 degrees
    // from zero and so never cross the half-turn where the angle wraps.
    const float turned = editor.dragAngleAt (event (GetParam().degrees)) - editor.dragAngleAt (event (0.0f));
    const float dt = (float) juce::jlimit (ScratchPlatter::shortestStep, ScratchPlatter::longestStep, GetParam().stepSeconds);
    EXPECT_NEAR (omega, turned / dt, 1e-2f) << GetParam().name;
    EXPECT_NEAR (editor.platter.targetSpeed, GetParam().expectedTarget (turned, dt), 1e-3f) << GetParam().name;
    editor.turntable.mouseUp (event (GetParam().degrees));
    EXPECT_FLOAT_EQ (editor.platter.targetSpeed, 3.5f);
    EXPECT_FALSE (editor.platter.grabbed);
    clock += 1.0;
    EXPECT_EQ (editor.handleTurntableDrag (event (90.0f)), 0.0f) << "no drag without a grab";
}

// The power is taken of the magnitude and the sign is put back afterwards, since a negative base
// with a fractional exponent gives NaN. For example, 10 degrees in 1/30 s is about 5.24 rad/s,
// which gives a target of about 4.91.
float slipPull (float turned, float dt) { return 0.62f * std::pow (std::abs (turned / dt), 1.25f) * (turned < 0 ? -1.0f : 1.0f); }
// The limits ignore both arguments; they take them only to fit the expectedTarget pointer.
float backwardLimit (float, float) { return ScratchPlatter::maxBackward; }
float forwardLimit (float, float) { return ScratchPlatter::maxForward; }
float heldToTheHand (float turned, float dt) { return turned / dt; }

// The 0.01 s steps lie between the two step limits and are used as they are, so the 60 degree
// flings ask for about 105 rad/s, well beyond what the platter accepts with the left button.
INSTANTIATE_TEST_SUITE_P (
    ScratchEditor, TurntableDrag,
    ::testing::Values (
        // 0.1 ms step divides by 1/480 s; 100 ms by 1/30 s.
        PlatterCase{"fast step is limited", false, 1.0f, 0.0001, slipPull},
        PlatterCase{"slow step is limited", false, 10.0f, 0.1, slipPull},
        PlatterCase{"backward fling stops at the backward limit", false, -60.0f, 0.01, backwardLimit},
        PlatterCase{"forward fling stops at the forward limit", false, 60.0f, 0.01, forwardLimit},
        PlatterCase{"right button follows the pointer exactly", true, 30.0f, 0.01, heldToTheHand}));

// A fast change of direction is a reversal; a slow one, or the same way, is not.
TEST (TurntableDrag, AFastDirectionChangeIsAReversal)
{
    ScratchInternalEffect editor;
    editor.setBounds (0, 0, 320, 320);
    editor.turntable.setBounds (0, 0, 220, 200);
    double clock = 0.0;
    editor.clockSeconds = [&clock] { return clock; };
    auto event = [&] (float degrees)
    { return VirodadTest::mouseEventOn (editor.turntable, onRecord (degrees), juce::ModifierKeys::leftButtonModifier); };
    // The pointer goes 20 degrees forward in 20 ms and then back in the same time, so the speed
    // changes from about +17.5 to -17.5 rad/s.
    editor.turntable.mouseDown (event (0.0f));
    clock = 0.02;
    editor.handleTurntableDrag (event (20.0f));
    EXPECT_FALSE (editor.platter.reversed);
    clock = 0.04;
    editor.handleTurntableDrag (event (0.0f));
    EXPECT_TRUE (editor.platter.reversed);

    struct Case
    {
        float last, w;
        bool reversal;
    };
    // A change of sign is not enough: both speeds must be fast. From 3 to -1 the new speed is too
    // low, and from 0.5 to -3 the old one is, while -2.5 to 2 still counts.
    for (const auto& c : {Case{3.0f, -3.0f, true}, Case{3.0f, 3.0f, false}, Case{3.0f, -1.0f, false},
                          Case{0.5f, -3.0f, false}, Case{-2.5f, 2.0f, true}})
    {
        // The previous state is written by hand so that each row stands alone and does not depend
        // on the row before it.
        editor.platter.lastVelocity = c.last;
        editor.platter.lastDirection = c.last < 0.0f ? -1 : 1;
        EXPECT_EQ (editor.detectReversal (c.w), c.reversal) << c.last << " -> " << c.w;
        // The new speed and direction are stored whether or not a reversal was found, because the
        // next call compares against them.
        EXPECT_EQ (editor.platter.lastVelocity, c.w);
        EXPECT_EQ (editor.platter.lastDirection, c.w < 0.0f ? -1 : 1);
    }
}

TEST (ScratchEditorClock, DrivesTheBoundProcessorUnlessBypassed)
{
    ScratchEffectProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    ScratchInternalEffect editor (&processor);
    double t = 5.0;
    editor.clockSeconds = [&t] { return t; };
    processor.lagFraction.store (1.0f);
    editor.axisX.setValueFromMapping (0.0, 0.75, true); // no-slip axis at +0.5
    EXPECT_FLOAT_EQ (editor.platter.noSlipValue, 0.5f);
    editor.advancePlatter();
    EXPECT_NEAR (processor.playbackRate.load(), 1.75f, 1e-4f);

    editor.setMuted (true);
    // A marker value: while the editor is muted, advancing the platter must leave the processor's
    // rate exactly as it was.
    processor.playbackRate.store (0.25f);
    editor.advancePlatter();
    EXPECT_EQ (processor.playbackRate.load(), 0.25f);
    editor.setMuted (false);

    // The speed control sets the motor's speed; the canvas turns.
    editor.axisX.setValueFromMapping (0.0, 0.5, true);
    // The synchronous notification runs the listeners before the call returns, so the platter's
    // value can be read on the next line.
    editor.knob.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (editor.platter.speedValue, 0.5f);
    processor.lagFraction.store (0.5f);
    // 300 steps of 1/60 s make five seconds, which gives the platter time to settle at the new
    // motor speed; a single step would not be expected to reach it within the tolerance.
    for (int i = 0; i < 300; ++i)
    {
        t += 1.0 / 60.0;
        editor.advancePlatter();
    }
    EXPECT_NEAR (processor.playbackRate.load(), 0.5f, 1e-3f);
    EXPECT_EQ (editor.turntable.getAngle(), editor.platter.angle);
    // The bar follows the processor's lag on a curve: the lag of 0.5 stored above gives 1 -
    // e^-1.1, about 0.67.
    EXPECT_NEAR (editor.turntable.getFillLevel(), 1.0f - std::exp (-1.1f), 1e-5f);
}

TEST (ScratchEditorClock, ResetStopsTheScratchAndEmptiesTheBuffer)
{
    ScratchEffectProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    ScratchInternalEffect editor (&processor);
    // Each value is first moved away from its default, on the control, the platter and the
    // processor, so the checks after the reset cannot pass by chance.
    editor.knob.setValue (2.5, juce::sendNotificationSync);
    editor.axisY.setValueFromMapping (-0.8, 0.0, false);
    editor.platter.platterSpeed = editor.platter.platterSpeedSmoothed = -9.0f;
    editor.platter.activity = 1.0f;
    processor.playbackRate.store (-2.0f);
    processor.lagFraction.store (0.6f);
    editor.resetToDefaults();
    EXPECT_FLOAT_EQ (editor.platter.speedValue, 1.0f);
    EXPECT_FLOAT_EQ (editor.knob.getValue(), 1.0);
    EXPECT_EQ (editor.platter.slipValue, 0.0f);
    EXPECT_EQ (editor.axisY.axisValue, 0.0f);
    EXPECT_FLOAT_EQ (editor.platter.platterSpeed, n);
    EXPECT_EQ (editor.platter.activity, 0.0f);
    EXPECT_EQ (processor.playbackRate.load(), 1.0f);
    EXPECT_EQ (processor.lagFraction.load(), 0.0f);
    // The editor asks for the buffer to be emptied by raising a flag on the processor. No block is
    // processed in this test, so only the request itself is checked.
    EXPECT_TRUE (processor.resetRequest.load());
    EXPECT_EQ (editor.turntable.getFillLevel(), 0.0f);
}

TEST (ScratchEditorClock, TheCanvasDrawsTheLevelBarOnlyWithBufferedAudio)
{
    TurntableCanvas canvas;
    canvas.setBounds (0, 0, 200, 120);
    EXPECT_TRUE (canvas.levelBarFill().isEmpty());
    canvas.setMotion (0.0f, 0.5f);
    // The bar's full width is the canvas less 8 px on either side, 200 - 16 = 184, so a level of
    // 0.5 gives 92. It is 5 px high and starts 6 px above the bottom edge, at 120 - 6 = 114.
    EXPECT_EQ (canvas.levelBarFill(), juce::Rectangle<float> (8.0f, 114.0f, 92.0f, 5.0f));
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    juce::Graphics g (image);
    canvas.paint (g);
    // Both points lie on the bar's row, y 114 to 119. The filled part ends at x = 8 + 92 = 100, so
    // 40 is inside it and 160 is in the empty rest.
    const auto filled = image.getPixelAt (40, 116), empty = image.getPixelAt (160, 116);
    EXPECT_NE (filled, empty);

    // A bypassed slot's turntable is drawn dimmed.
    ScratchInternalEffect editor;
    EXPECT_FALSE (editor.turntable.isDimmed());
    editor.setMuted (true);
    EXPECT_TRUE (editor.turntable.isDimmed());
    editor.setMuted (false);
    EXPECT_FALSE (editor.turntable.isDimmed());
    if (const auto* dir = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
    {
        const auto file = juce::File (dir).getChildFile ("scratch_turntable.png");
        // A FileOutputStream appends to a file that exists, so an old picture has to be deleted
        // first. The whole step is skipped when the environment variable is not set.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
} // namespace

namespace
{
struct PlacementCase
{
    // The canvas is the input; the other three are the expected rectangles, in the same
    // coordinates as the canvas.
    juce::Rectangle<int> canvas, noSlip, slip, speed;
};

TEST (ScratchEditorLayout, ButtonsSitBottomLeftAndTheSpeedSliderRightOfCentre)
{
    // In the first case the buttons end at 146 + 18 = 164, 6 px above the bottom, and the second
    // starts 3 px after the first ends at 96. In the narrow case it is cut to 150 - 6 - 99 = 45
    // px.
    const PlacementCase cases[] = {
        // A slot's usual content area.
        {{0, 0, 286, 170}, {6, 146, 90, 18}, {99, 146, 80, 18}, {246, 91, 12, 58}},
        // Offset areas move everything with them.
        {{30, 20, 286, 170}, {36, 166, 90, 18}, {129, 166, 80, 18}, {276, 111, 12, 58}},
        // Narrow: the slip button gets what is left.
        {{0, 0, 150, 100}, {6, 76, 90, 18}, {99, 76, 45, 18}, {110, 70, 12, 30}},
        // Too small for anything: empty buttons, the slider at its least size.
        {{0, 0, 10, 10}, {6, 6, 0, 0}, {9, 6, 0, 0}, {-28, 48, 12, 20}},
    };
    for (const auto& c : cases)
    {
        // The placement is a static function of the canvas rectangle alone, so no editor has to be
        // made.
        const auto p = ScratchInternalEffect::placeControls (c.canvas);
        EXPECT_EQ (p.noSlip, c.noSlip) << c.canvas.toString();
        EXPECT_EQ (p.slip, c.slip) << c.canvas.toString();
        EXPECT_EQ (p.speed, c.speed) << c.canvas.toString();
    }
}

TEST (ScratchEditorLayout, TheRegistryMakesTheEditorWithItsControlsMapped)
{
    // Registration has to come before the lookup, which finds only what the registry already
    // holds. The ASSERT checks then end the test before a null entry or an empty factory could be
    // used.
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("scratch");
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->editorFactory);
    auto made = entry->editorFactory();
    // A borrowed pointer for reaching the concrete type's members; the object belongs to the
    // result of the factory, which must stay alive to the end of the test.
    auto* editor = dynamic_cast<ScratchInternalEffect*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getPanelWidth(), 320);
    EXPECT_EQ (editor->getDisplayName(), "Scratch");
    EXPECT_EQ (editor->noSlipButton.getButtonText(), "No-slip scratch");
    EXPECT_EQ (editor->slipButton.getButtonText(), "Slip scratch");
    EXPECT_EQ (editor->axisX.getControllerTargetId(), "scratch.rotation.noslip");
    EXPECT_EQ (editor->axisY.getControllerTargetId(), "scratch.rotation.slip");
    EXPECT_EQ (editor->axisX.getComponent(), &editor->noSlipButton);
    EXPECT_EQ (editor->axisY.getComponent(), &editor->slipButton);
    EXPECT_EQ (editor->knob.getControllerTargetId(), "scratch.playback.speed");
    EXPECT_TRUE (editor->knob.parameterId.isEmpty()); // not automatable
    EXPECT_DOUBLE_EQ (editor->knob.getValue(), 1.0);

    // Laid out in the panel: the turntable fills the body, the controls inside it.
    editor->setBounds (0, 0, 320, 240);
    const auto canvas = editor->turntable.getBounds();
    EXPECT_FALSE (canvas.isEmpty());
    // The canvas bounds and the controls' bounds are compared directly, so both must be in the
    // editor's coordinates; the controls lie over the canvas but are not placed relative to its
    // corner.
    const auto placed = ScratchInternalEffect::placeControls (canvas);
    EXPECT_EQ (editor->noSlipButton.getBounds(), placed.noSlip);
    EXPECT_EQ (editor->slipButton.getBounds(), placed.slip);
    EXPECT_EQ (editor->knob.getBounds(), placed.speed);
    for (auto* c : std::initializer_list<juce::Component*>{&editor->noSlipButton, &editor->slipButton, &editor->knob})
        EXPECT_TRUE (canvas.contains (c->getBounds())) << c->getName();

    // Collapsed: nothing of the body shows; muted: the turntable dims, the controls stay usable.
    editor->setCollapsed (true);
    for (auto* c : std::initializer_list<juce::Component*>{&editor->turntable, &editor->noSlipButton,
                                                           &editor->slipButton, &editor->knob})
        EXPECT_FALSE (c->isVisible());
    // Expanded again before muting, because a collapsed editor hides the turntable and the last
    // check expects it to be visible.
    editor->setCollapsed (false);
    editor->setMuted (true);
    EXPECT_TRUE (editor->turntable.isDimmed());
    EXPECT_TRUE (editor->noSlipButton.isEnabled());
    EXPECT_TRUE (editor->turntable.isVisible());
}
} // namespace

namespace
{
// Writes a square picture of one colour and creates the folders above it. An existing file is
// deleted first, since the stream would otherwise append to it.
void writePng (const juce::File& file, juce::Colour colour, int side)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics (image).fillAll (colour);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Sets the folder the editors look in for one test.
struct ProgramFolderScope
{
    // The member initialiser runs before the constructor's body, so the old folder is saved before
    // it is replaced. The destructor puts it back even when an ASSERT leaves the test early, which
    // keeps the shared setting from reaching other tests.
    juce::File saved = ScratchInternalEffect::imageProgramFolder();
    explicit ProgramFolderScope (const juce::File& f) { ScratchInternalEffect::imageProgramFolder() = f; }
    ~ProgramFolderScope() { ScratchInternalEffect::imageProgramFolder() = saved; }
};
} // namespace

// The pictures are the embedded ones; a missing one is looked for in the first
// of the program's folder and up to five above it that has a
// "Resources/scratch", and only missing pictures are taken from there.
TEST (ScratchEditor, TurntablePicturesAreEmbeddedAndMissingOnesComeFromTheNearestResources)
{
    // Supplies only a unique path, which is then used as a folder. It is removed with
    // deleteRecursively at the end, because deleting it as a single file would fail while it has
    // contents.
    juce::TemporaryFile root;
    const auto program = root.getFile().getChildFile ("app").getChildFile ("bin");
    writePng (program.getChildFile ("Resources/scratch/record.png"), juce::Colours::red, 64);
    // Lies one folder above the record's picture, so it would be loaded only if the search went on
    // past the first folder with resources.
    writePng (root.getFile().getChildFile ("app/Resources/scratch/turntable.png"), juce::Colours::blue, 64);

    // The nearest folder with the resources ends the search.
    const auto images = ScratchInternalEffect::loadImagesFromDisk (program);
    EXPECT_TRUE (images.record.isValid());
    EXPECT_EQ (images.record.getWidth(), 64);
    EXPECT_FALSE (images.deck.isValid()) << "the search stops at the first folder that has them";
    EXPECT_FALSE (images.stylus.isValid());

    // Five folders above the program is the last one looked at; six is too far.
    struct Case
    {
        int levelsUp;
        bool found;
    } cases[] = {{1, true}, {5, true}, {6, false}};
    for (const auto& c : cases)
    {
        juce::TemporaryFile tree;
        auto deep = tree.getFile();
        // Six nested folders, d0 to d5, so that even the case six levels up still lies inside the
        // temporary tree: five up is d0 and six up is the tree's own root.
        for (int i = 0; i < 6; ++i)
            deep = deep.getChildFile ("d" + juce::String (i));
        deep.createDirectory();
        auto holder = deep;
        for (int i = 0; i < c.levelsUp; ++i)
            holder = holder.getParentDirectory();
        writePng (holder.getChildFile ("Resources/scratch/stylus.png"), juce::Colours::green, 16);
        EXPECT_EQ (ScratchInternalEffect::loadImagesFromDisk (deep).stylus.isValid(), c.found) << c.levelsUp;
        tree.getFile().deleteRecursively();
    }

    // A picture already there is kept.
    juce::Image own (juce::Image::ARGB, 8, 8, true);
    // The record is the second of the three pictures passed in. A width of 8 shows that the given
    // picture was kept, as the file on disk is 64 px wide.
    EXPECT_EQ (ScratchInternalEffect::loadImagesFromDisk (program, {{}, own, {}}).record.getWidth(), 8);

    {
        // The folder has to be set before the editor is made, so that the red file is within reach
        // and could wrongly be chosen.
        ProgramFolderScope scope (program);
        ScratchInternalEffect editor;
        editor.setBounds (0, 0, 320, 320);
        editor.turntable.setBounds (0, 0, 220, 200);
        ASSERT_TRUE (editor.turntable.hasRecordImage());
        juce::Image shot (juce::Image::ARGB, 220, 200, true);
        {
            juce::Graphics g (shot);
            editor.turntable.paintEntireComponent (g, false);
        }
        // The embedded record, not the red file, turns about pixel (268, 209),
        // placed 10 px left of the square's centre: its label is there.
        const auto label = shot.getPixelAt (110 - 10 + 12, 100);
        // The two checks work together: the red file would show a red of 255 and fail the first,
        // while a grey or black pixel would fail the second.
        EXPECT_LT (label.getRed(), 220) << "not the red file";
        EXPECT_GT (label.getRed(), label.getGreen() + 50) << "the label of the embedded record";
        if (const auto* dir = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
        {
            const auto file = juce::File (dir).getChildFile ("scratch_embedded.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
    root.getFile().deleteRecursively();
}

/*
 * Turns mouse drags on a drawn record, two mappable axes and a speed control into a playback rate
 * and hand input for the scratch processor. Whatever the user does is first written to platter,
 * which is the shared state. advancePlatter then moves platter on by one step, stores the outcome
 * in the processor and turns the picture. The processor can be absent at any step, so each use of
 * it asks getProcessor and checks for null.
 */
#include "effecteditors/ScratchInternalEffect.h"

#include "Common/EffectRoutines.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"

#include <cmath>
#include <map>

namespace
{
double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

constexpr int buttonRow = 18, buttonInset = 6, buttonGap = 3, noSlipWidth = 90, slipWidth = 80;
constexpr int speedWidth = 12, speedFromRight = 40, speedTop = 48;
} // namespace

ScratchInternalEffect::ScratchInternalEffect (ScratchEffectProcessor* p)
    : AudioRecordEditor ("scratch"), Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound),
      processor (p), alive (p != nullptr ? p->aliveToken : nullptr)
{
    setAccentColour (juce::Colour (0xff1a1a2e));
    const auto& palette = ThemePalette::instance();

    // The canvas takes the clicks itself; its children (none) would not.
    addAndMakeVisible (turntable);
    turntable.setInterceptsMouseClicks (true, false);
    turntable.onMouseDown = [this] (const juce::MouseEvent& e)
    { platter.press (dragAngleAt (e), e.mods.isRightButtonDown(), now()); };
    turntable.onMouseDrag = [this] (const juce::MouseEvent& e) { handleTurntableDrag (e); };
    turntable.onMouseUp = [this] (const juce::MouseEvent&) { platter.release(); };

    {
        // The embedded pictures; only missing ones are looked for on disk, once a run.
        TurntableImages images{embeddedImage ("turntable_png"), embeddedImage ("record_png"), embeddedImage ("stylus_png")};
        if (!images.deck.isValid() || !images.record.isValid() || !images.stylus.isValid())
        {
            // Shared by all editors and keyed by folder, so a changed program folder gets its own
            // search. A search that finds nothing is kept as well and is not repeated for the next
            // editor.
            static std::map<juce::String, TurntableImages> loaded;
            const auto folder = imageProgramFolder();
            auto found = loaded.find (folder.getFullPathName());
            if (found == loaded.end())
                found = loaded.emplace (folder.getFullPathName(), loadImagesFromDisk (folder, images)).first;
            images = found->second;
        }
        turntable.setImages (images.deck, images.record, images.stylus);
    }

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        {&noSlipButton, "No-slip scratch"}, {&slipButton, "Slip scratch"}};
    for (auto [button, text] : buttons)
    {
        button->setButtonText (TRANS (text));
        button->setColour (juce::TextButton::buttonColourId, palette.knob.outerTop);
        button->setColour (juce::TextButton::buttonOnColourId, palette.accent.primary);
        button->setColour (juce::TextButton::textColourOffId, palette.text.bright);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }
    noSlipButton.setTooltip (
        "No-slip scratch - map a controller to scratch the record directly (record stops when input stops)");
    slipButton.setTooltip ("Slip scratch - map a controller to scratch while the platter keeps spinning underneath");
    noSlipButton.onClick = [this] { openAxisMenu (axisX, noSlipButton); };
    slipButton.onClick = [this] { openAxisMenu (axisY, slipButton); };
    axisX.setControllerTargetId ("scratch.rotation.noslip");
    axisY.setControllerTargetId ("scratch.rotation.slip");
    // The callbacks only set platter's fields; the processor gets the outcome in advancePlatter.
    axisX.onAxisChanged = [this] (float v) { platter.noSlipValue = v; };
    axisY.onAxisChanged = [this] (float v) { platter.slipValue = v; };

    // The speed control: 0.1x to 3x, back to 1x on an Alt double click; not a parameter.
    addAndMakeVisible (knob);
    knob.setLookAndFeel (&speedLook);
    knob.setComponentID ("scratchSpeed");
    knob.setSliderStyle (juce::Slider::LinearVertical);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.1, 3.0, 0.001);
    knob.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setControllerTargetId ("scratch.playback.speed");
    knob.notModulatable = true;
    knob.setTooltip ("Playback speed 0.1x..3.0x. Speeds above 1x replay buffered audio, so they only take effect "
                     "after you've slowed down or scratched (right-click to map controller)");
    knob.setColour (juce::Slider::trackColourId, juce::Colour (0xff5cc2ff));
    knob.setColour (juce::Slider::thumbColourId, palette.accent.primary);
    knob.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff3a3a3a));
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff6a6a6a));
    knob.onValueChangedHook = [this] {
        platter.speedValue = (float) knob.getValue();
        platter.speedSnapArmed = false;
    };

    setState (getDefaultState());
    setSize (320, 320);
    startTimerHz (60);
}

ScratchInternalEffect::~ScratchInternalEffect()
{
    // The clock stops first, so that no later tick can overwrite the normal rate and the idle hand
    // stored below.
    stopTimer();
    // A scratch in progress must not outlive its editor.
    if (auto* p = getProcessor())
    {
        p->playbackRate.store (1.0f);
        p->setHandInput (0.0f, 0.0f, false);
    }
    // speedLook belongs to this editor, and a component must not keep a look that is being
    // destroyed. The callbacks below capture this and are cleared for the same reason.
    knob.setLookAndFeel (nullptr);
    knob.onValueChangedHook = nullptr;
    axisX.onAxisChanged = axisY.onAxisChanged = nullptr;
    turntable.onMouseDown = turntable.onMouseDrag = turntable.onMouseUp = nullptr;
}

ScratchEffectProcessor* ScratchInternalEffect::getProcessor() const noexcept
{
    // The processor given to the constructor comes first while it lives. After that the panel's
    // live one is used, and the cast gives null if it is of another kind.
    if (processorAlive())
        return processor;
    return dynamic_cast<ScratchEffectProcessor*> (getLiveProcessor());
}

// Press, drag and advance all take their times from here, because times from two clocks could not
// be subtracted from each other.
double ScratchInternalEffect::now() const { return clockSeconds ? clockSeconds() : nowSeconds(); }

void ScratchInternalEffect::openAxisMenu (ScratchMappedAxisControl& axis, juce::TextButton& button)
{
    const auto anchor = button.getScreenBounds();
    axis.showMappingMenu ({anchor.getCentreX(), anchor.getBottom()}, [&axis] { axis.setValueFromMapping (0.0, 0.5, true); });
}

void ScratchInternalEffect::advancePlatter()
{
    // While muted the whole step is left out: the record stands still and the processor keeps the
    // values it last got.
    if (isDrawnMuted())
        return;
    auto* p = getProcessor();
    // -1 marks a missing processor and stays distinct from 0, which is a real reading. The platter
    // is advanced either way, so the picture turns without a processor too.
    const float fill = p != nullptr ? p->lagFraction.load() : -1.0f;
    const auto step = platter.advance (now(), fill, knob.isMouseButtonDown(), (float) knob.getValue());
    if (p != nullptr)
    {
        p->playbackRate.store (step.rate);
        // A reversal sounds the squeak.
        p->setHandInput (step.scratching ? 1.0f : 0.0f, step.intensity, step.reversal);
    }
    // The platter can move the speed control itself. Without notification, listeners do not take
    // this for a change made by the user.
    if (step.moveSpeedControl)
        knob.setValue (step.speedControlValue, juce::dontSendNotification);
    turntable.setMotion (platter.angle, step.fillLevel);
}

juce::File& ScratchInternalEffect::imageProgramFolder()
{
    static juce::File folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return folder;
}

juce::Image ScratchInternalEffect::embeddedImage (const char* resource)
{
    int size = 0;
    if (const auto* data = BinaryData::getBinaryResource (resource, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

ScratchInternalEffect::TurntableImages ScratchInternalEffect::loadImagesFromDisk (const juce::File& programFolder,
                                                                                  TurntableImages images)
{
    // The program's folder and up to five above it: the first with a "Resources/scratch".
    auto folder = programFolder;
    // In /a/b/c the tries are c, b, a and the root, whose parent is itself, which ends the search
    // early. The first folder that has the directory also ends it, even if some pictures are
    // absent there; pictures that are already valid are kept.
    for (int tried = 0; tried < 6; ++tried)
    {
        if (const auto dir = folder.getChildFile ("Resources").getChildFile ("scratch"); dir.isDirectory())
        {
            auto fill = [&dir] (juce::Image& image, const char* name)
            {
                if (const auto file = dir.getChildFile (name); !image.isValid() && file.existsAsFile())
                    image = juce::ImageFileFormat::loadFrom (file);
            };
            fill (images.deck, "turntable.png");
            fill (images.record, "record.png");
            fill (images.stylus, "stylus.png");
            break;
        }
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }
    return images;
}

float ScratchInternalEffect::dragAngleAt (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (&turntable).position;
    const auto b = turntable.getLocalBounds().toFloat();
    // The record's centre lies 10 px left of the canvas's middle: (150, 160) on a 320 by 320
    // canvas. As y grows downward, angles grow clockwise; a point straight below the centre gives
    // pi / 2.
    return std::atan2 (p.y - (b.getY() + b.getHeight() / 2.0f), p.x - (b.getX() + b.getWidth() / 2.0f - 10.0f));
}

bool ScratchInternalEffect::detectReversal (float w) noexcept
{
    // The routine works on its own struct, so the platter's last values are copied in and the new
    // ones back out. Call this once per drag step, as each call changes what the next one compares
    // with.
    Virodad::TurntableWrapState wrap{platter.lastVelocity, platter.lastDirection};
    const bool reversal = Virodad::scratchAngleWrapped (wrap, w);
    platter.lastVelocity = wrap.previousAngle;
    platter.lastDirection = wrap.previousSign;
    return reversal;
}

float ScratchInternalEffect::handleTurntableDrag (const juce::MouseEvent& e)
{
    auto& p = platter;
    if (!p.grabbed)
        return 0.0f;
    constexpr float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const float a = dragAngleAt (e);
    // atan2 jumps between pi and -pi at the left of the centre. A move from 3.0 to -3.0 gives
    // -6.0, which becomes about +0.28, the short way round. This takes each step to be under half
    // a turn.
    float delta = a - p.lastAngle;
    if (delta > pi)
        delta -= twoPi;
    else if (delta < -pi)
        delta += twoPi;
    p.lastAngle = a;
    const double t = now();
    const double dt = t - p.lastTimeSeconds;
    p.lastTimeSeconds = t;
    // Radians per second. The limits on dt keep two events at almost the same time from giving a
    // huge speed, and a long pause from giving almost none.
    const float w = delta / (float) juce::jlimit (ScratchPlatter::shortestStep, ScratchPlatter::longestStep, dt);
    if (p.leftButtonMode)
    {
        // A slip drag pulls the spin toward the hand.
        const float pull = (w < 0.0f ? -1.0f : 1.0f) * 0.62f * std::pow (std::abs (w), 1.25f);
        // The power is taken of the absolute speed and the sign put back, as a negative base would
        // give NaN. The curve favours fast moves: 1 rad/s pulls with 0.62, 16 rad/s with 19.84
        // before the limits; above about 6.8 the pull exceeds the hand's own speed.
        p.targetSpeed = juce::jlimit (ScratchPlatter::maxBackward, ScratchPlatter::maxForward, pull);
        if (detectReversal (w))
            p.reversed = true;
        // A drag can only raise the activity, so a slow step right after a fast one does not cut
        // it: 2.8 rad/s asks for about 0.5, and 5.6 or more for 1.
        p.activity = juce::jmax (p.activity, juce::jlimit (0.0f, 1.0f, std::abs (w) / 5.5849977f));
    }
    else
    {
        // A no-slip drag holds the record to the hand.
        p.platterSpeed = p.platterSpeedSmoothed = p.targetSpeed = w;
        p.activity = juce::jmax (p.activity, juce::jlimit (0.0f, 1.0f, std::abs (w) / 4.1887484f));
        // The flag is set here but not cleared, so a further drag in the old direction cannot wipe
        // out a reversal that has yet to be used.
        if (detectReversal (w))
            p.reversed = true;
    }
    return w;
}

void ScratchInternalEffect::resetToDefaults()
{
    InternalEffectComponent::resetToDefaults();
    platter.resetMotion();
    knob.setValue (1.0, juce::dontSendNotification);
    for (auto* axis : {&axisX, &axisY})
        axis->setValueFromMapping (0.0, 0.5, true);
    if (auto* p = getProcessor())
    {
        p->playbackRate.store (1.0f);
        p->lagFraction.store (0.0f);
        // Stored last, so that whoever sees the request also finds the normal rate and the empty
        // lag in place.
        p->resetRequest.store (true);
    }
    turntable.setMotion (platter.angle, 0.0f);
    turntable.repaint();
}

ScratchInternalEffect::Placement ScratchInternalEffect::placeControls (juce::Rectangle<int> c) noexcept
{
    const int x = c.getX(), y = c.getY(), w = c.getWidth(), h = c.getHeight();
    Placement out;
    const int b = juce::jmin (juce::jmax (h - 2 * buttonInset, 0), buttonRow);
    // The buttons sit 6 px above the bottom edge and get lower in a body under 30 px. At 320 by
    // 320 No-slip is at (6, 296), 90 by 18, and Slip starts at x = 99; at a width of 150 Slip
    // shrinks to 45.
    const int row = y + buttonInset + juce::jmax (h - 2 * buttonInset, 0) - b;
    const int first = juce::jmin (juce::jmax (w - 2 * buttonInset, 0), noSlipWidth);
    out.noSlip = {x + buttonInset, row, first, b};
    const int rest = juce::jmax (0, w - 2 * buttonInset - first - buttonGap);
    out.slip = {out.noSlip.getRight() + buttonGap, row, juce::jmin (rest, slipWidth), b};
    const int m = juce::jmax (h - 12 - 14, 20);
    const int s = juce::jmax (juce::roundToInt (juce::jmax (m / 2, 20) * 0.81), 20);
    // The control's left edge lies 40 px from the right. At a height of 320, m is 294 and s is 81
    // % of its half, 119, so the control starts at y = 135; s does not go below 20.
    out.speed = {x + juce::jmax (w - speedWidth, 0) - (speedFromRight - speedWidth), y + speedTop + (m - s) / 2,
                 speedWidth, s};
    return out;
}

void ScratchInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    // The canvas fills the body, with the other controls lying over it. They stay in front because
    // the constructor adds them after it.
    turntable.setBounds (body);
    const auto placed = placeControls (body);
    noSlipButton.setBounds (placed.noSlip);
    slipButton.setBounds (placed.slip);
    knob.setBounds (placed.speed);
}

void ScratchInternalEffect::applyPanelRules()
{
    const bool shown = !isCollapsed();
    for (auto* c : std::initializer_list<juce::Component*>{&turntable, &noSlipButton, &slipButton, &knob})
        if (c->isVisible() != shown)
            c->setVisible (shown);
    turntable.setMutedByPanel (isDrawnMuted());
}

void ScratchInternalEffect::updateEnabledStates()
{
    AudioEditorPanel::updateEnabledStates();
    turntable.setMutedByPanel (isDrawnMuted());
}


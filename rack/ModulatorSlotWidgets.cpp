/*
 * Puts one slot's widgets into their starting state. The helpers hold the set-up that knobs,
 * labels and toggles share; the constructor applies them, fills the boxes and then builds the name
 * table that find searches. The names in that table are the keys the column layout uses, which is
 * how a rectangle finds its widget. The Target button's hover reporting is here too.
 */
#include "rack/ModulatorSlotWidgets.h"
#include "widgets/SyncButton.h"
#include "widgets/ValueTexts.h"

#include "rack/ModulatorMidiSources.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"

namespace Virodad::Rack
{
namespace
{
// The value boxes keep one look whatever the theme (the dark theme's own).
const juce::Colour valueBoxBackground = juce::Colour (0xff0a0a12).withAlpha (0.3f);
const juce::Colour valueBoxOutline{0xff444444};

// Common set-up of a slot knob. The range goes first because the skew is worked out from it and
// the value is limited to it. The value is set silently, so building a slot reports no change.
void knob (MappedKnob& k, double lo, double hi, double value, double mid, double step, int decimals, const char* suffix,
           const char* tip, int boxW, int boxH, bool rotary)
{
    k.notModulatable = true;
    k.setSliderStyle (rotary ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearHorizontal);
    k.setTextBoxStyle (rotary ? juce::Slider::TextBoxBelow : juce::Slider::TextBoxRight, false, boxW, boxH);
    k.setRange (lo, hi, step);
    // Half the travel lands on `mid`: 0 to 5000 with 500 gives the short times half of the knob. A
    // `mid` equal to `lo` skips this and leaves the scale linear. Strength passes 0, the true
    // middle of -100 to 100, and so is linear as well.
    if (mid > lo && mid < hi)
        k.setSkewFactorFromMidPoint (mid);
    k.setNumDecimalPlacesToDisplay (decimals);
    k.setTextValueSuffix (suffix);
    k.setValue (value, juce::dontSendNotification);
    k.setTooltip (TRANS (tip));
    k.setColour (juce::Slider::textBoxBackgroundColourId, valueBoxBackground);
    k.setColour (juce::Slider::textBoxOutlineColourId, valueBoxOutline);
}

// A small knob label: 10-pt text, centred, in the theme's label colour.
void label (juce::Label& l, const char* text)
{
    MappedControlHelpers::styleSmallLabel (l, TRANS (text), ThemePalette::instance().text.label, 12.0f, false);
    // No border above or below, which leaves the whole of the layout's 10-pixel label row to the
    // text.
    l.setBorderSize ({0, 1, 0, 1});
}

void toggle (juce::ToggleButton& b, const char* text, const char* tip, bool on)
{
    b.setButtonText (TRANS (text));
    b.setTooltip (TRANS (tip));
    b.setToggleState (on, juce::dontSendNotification);
}
} // namespace

// Built on the first call and kept, so the returned reference stays good. The ids are not
// consecutive, so a position in the list is not an id.
const std::vector<int>& modulatorWaveformIds()
{
    static const std::vector<int> ids{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return ids;
}

ModulatorSlotWidgets::ModulatorSlotWidgets (int slotIndex)
{
    title.setText (TRANS ("Modulator #") + juce::String (slotIndex + 1), juce::dontSendNotification);
    title.setFont (juce::Font (11.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, ThemePalette::instance().text.title);
    count.setFont (juce::Font (10.0f));
    count.setJustificationType (juce::Justification::centred);
    count.setColour (juce::Label::backgroundColourId, juce::Colour (136, 136, 136).withAlpha ((juce::uint8)204));
    count.setColour (juce::Label::textColourId, juce::Colours::black);

    target.setTooltip (TRANS ("Target"));
    knob (strength, -100, 100, 50, 0, 1, 0, " %",
          "How far this modulator moves the targets it is connected to. Negative values move them the other way.", 40,
          14, false);
    // A double click, or a single click with Alt held, goes back to this value. It repeats the
    // starting value given to knob above, so change both together; the same holds for rate and
    // steprate.
    strength.setDoubleClickReturnValue (true, 50.0, juce::ModifierKeys::altModifier);
    // A step of 0 makes the rate continuous: the box shows two decimals, but the value itself is
    // not rounded to them.
    knob (rate, 0.01, 100, 1, 2, 0, 2, " Hz", "How fast the modulator cycles.", 50, 12, true);
    rate.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    knob (attack, 0, 5000, 10, 500, 1, 0, " ms", "How long the envelope takes to rise to full after a note starts.", 36,
          12, true);
    knob (decay, 0, 5000, 100, 500, 1, 0, " ms", "How long the envelope takes to fall from full to the sustain level.",
          36, 12, true);
    knob (sustain, 0, 100, 70, 0, 1, 0, " %", "The level the envelope holds for as long as a note is held.", 36, 12,
          true);
    knob (release, 0, 5000, 200, 500, 1, 0, " ms", "How long the envelope takes to fall back to zero once a note ends.",
          36, 12, true);
    knob (smooth, 0, 1000, 20, 0, 1, 0, " ms",
          "Smoothing - bridges the steps of a 7-bit controller. Zero follows it exactly.", 40, 14, false);
    knob (glide, 0, 1000, 0, 0, 1, 0, " ms",
          "How long the modulator takes to slide from one step to the next. Zero steps instantly.", 40, 14, false);
    knob (steprate, 0.01, 100, 8, 4, 0.01, 2, " Hz", "How many steps play per second.", 52, 14, false);
    steprate.setDoubleClickReturnValue (true, 8.0, juce::ModifierKeys::altModifier);
    knob (cc, 0, 127, 1, 0, 1, 0, "", "Controller number to follow.", 40, 18, false);
    // These two calls replace the horizontal slider and right-hand box that knob has just set, so
    // they must come after it.
    cc.setSliderStyle (juce::Slider::IncDecButtons);
    cc.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 18);

    label (strengthLabel, "Strength");
    label (rateLabel, "Rate");
    label (steprateLabel, "Rate");
    label (attackLabel, "Atk");
    label (decayLabel, "Dec");
    label (sustainLabel, "Sus");
    label (releaseLabel, "Rel");
    label (ccLabel, "CC");
    label (channelLabel, "Channel");
    label (smoothLabel, "Smooth");
    label (stepcountLabel, "Steps");
    label (glideLabel, "Glide");

    waveform.allowedIds = modulatorWaveformIds();
    // The starting waveform has to be one of the allowed ids, and 9 is.
    waveform.setWaveform (9);
    sync.setToggleState (true, juce::dontSendNotification);
    Virodad::configureSyncButton (sync);
    toggle (retrigger, "Retrigger", "Reset LFO phase on note-on (off = free-running)", false);
    toggle (polarity, "Bipolar",
            "Swing both ways around the setting the target already has. Off, the modulator only pushes it one way.",
            false);

    // The item id is the division's own id, not its place in the list, so a selected id can be
    // passed to syncDivisionName as it is.
    for (const int id : Virodad::syncDivisionItemIds())
        division.addItem (Virodad::syncDivisionName (id), id);
    division.setSelectedId (8, juce::dontSendNotification);
    division.setTooltip (TRANS ("The note value one cycle lasts while Sync is on."));

    // Item ids start at 1 because a combo box uses 0 for "nothing selected". Subtract one to get
    // the table index: "Note" is id 7, index 6.
    for (int i = 0; i < midiSourceCount; ++i)
        source.addItem (TRANS (midiSourceName (i)), i + 1);
    source.setSelectedId (1, juce::dontSendNotification);
    source.setTooltip (
        TRANS ("Which performance controller drives this modulator. It follows the MIDI reaching this track."));
    channel.addItem (TRANS ("Omni"), 1);
    // Omni holds id 1, so every channel sits one higher: channel 16 is id 17. The id minus one
    // gives 0 for Omni and otherwise the channel number.
    for (int c = 1; c <= 16; ++c)
        channel.addItem (juce::String (c), c + 1);
    channel.setSelectedId (1, juce::dontSendNotification);
    channel.setTooltip (TRANS ("MIDI channel to listen on. Omni hears every channel."));
    // Here the id is the step count itself, with no offset, so selecting 16 below means sixteen
    // steps.
    for (int n = 2; n <= 32; ++n)
        stepcount.addItem (juce::String (n), n);
    stepcount.setSelectedId (16, juce::dontSendNotification);
    stepcount.setTooltip (TRANS ("How many steps the pattern plays before it repeats."));

    disable.setButtonText (TRANS ("Disable"));
    disable.setTooltip (TRANS ("Turn this modulator off without losing its settings or connections."));
    remove.setButtonText (TRANS ("Remove"));
    remove.setTooltip (TRANS ("Remove this modulator and everything it is connected to."));
    learn.setButtonText (TRANS ("Learn"));
    learn.setTooltip (TRANS ("Listen for the next controller move and bind this modulator to it."));
    // The visualizer is handed the addresses of these four knobs. It is declared after them and so
    // destroyed before them; keep that order in the struct.
    envvis.attachSliders (&attack, &decay, &sustain, &release);

    // Each entry points at a member of this object, so the table is good for exactly as long as
    // the object lives. A new widget needs an entry here under its layout name, or find returns
    // null for it. Added to a parent in this order, the background ends up behind the rest.
    named = {{"background", &background},
             {"title", &title},
             {"target", &target},
             {"count", &count},
             {"strengthLabel", &strengthLabel},
             {"strength", &strength},
             {"waveform", &waveform},
             {"sync", &sync},
             {"division", &division},
             {"rateLabel", &rateLabel},
             {"rate", &rate},
             {"retrigger", &retrigger},
             {"polarity", &polarity},
             {"steps", &steps},
             {"stepcountLabel", &stepcountLabel},
             {"stepcount", &stepcount},
             {"steprateLabel", &steprateLabel},
             {"steprate", &steprate},
             {"glideLabel", &glideLabel},
             {"glide", &glide},
             {"envvis", &envvis},
             {"attackLabel", &attackLabel},
             {"attack", &attack},
             {"decayLabel", &decayLabel},
             {"decay", &decay},
             {"sustainLabel", &sustainLabel},
             {"sustain", &sustain},
             {"releaseLabel", &releaseLabel},
             {"release", &release},
             {"source", &source},
             {"ccLabel", &ccLabel},
             {"cc", &cc},
             {"channelLabel", &channelLabel},
             {"channel", &channel},
             {"learn", &learn},
             {"smoothLabel", &smoothLabel},
             {"smooth", &smooth},
             {"disable", &disable},
             {"remove", &remove}};
}

// Walks the table and compares names exactly, case included: "stepcount" is found, "stepCount"
// gives null.
juce::Component* ModulatorSlotWidgets::find (const juce::String& name)
{
    for (auto& [n, c] : named)
        if (n == name)
            return c;
    return nullptr;
}
} // namespace Virodad::Rack

void RackModulatorPanelController::TargetButton::mouseEnter (const juce::MouseEvent& e)
{
    // The button updates its own hover state first, so the callback sees it current. Nothing
    // follows the callback, and an unset one is skipped.
    juce::TextButton::mouseEnter (e);
    if (onHoverChanged)
        onHoverChanged (true);
}

void RackModulatorPanelController::TargetButton::mouseExit (const juce::MouseEvent& e)
{
    // Same order as on entering; false tells the listener that the hover is over.
    juce::TextButton::mouseExit (e);
    if (onHoverChanged)
        onHoverChanged (false);
}

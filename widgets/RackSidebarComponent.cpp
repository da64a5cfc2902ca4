/*
 * Holds the buttons and two small knobs in a narrow column at the left edge of a rack slot, and
 * passes clicks and values on through callbacks. The constructor styles the buttons, the configure
 * methods set up the knobs, and attachTo puts the controls into the column and the column into the
 * slot. The flags showKnobs, showLabels and showRemoveButton steer both visibility and layout.
 * Each layout also records where the title may start and end, which paintTitle reads, so a layout
 * belongs before painting.
 */
#include "widgets/RackSidebarComponent.h"

#include "widgets/ModulatableSlotComponent.h"
#include "widgets/SlotFramePainters.h"

#include "theme/AppearanceChoices.h"
#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"

namespace
{
// Gives a toggle the off colours shared with mute and solo, and lit colours of its own.
// filledWhenOn has an effect only on a button with an icon; one with text alone lights up in
// onBackground.
void styleToggle (RackCompactButton& b, const juce::String& text, juce::Colour on, juce::Colour onText)
{
    const auto& t = ThemePalette::instance().app.trackButtons;
    b.text = text;
    b.toggleable = true;
    b.filledWhenOn = true;
    b.offBackground = t.muteSoloOff;
    b.offText = t.muteSoloOffText;
    b.onBackground = on;
    b.onText = onText;
}

void styleKnobLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (8.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    label.setJustificationType (juce::Justification::centred);
    // JUCE's default label border would take 5 pixels on each side of a label that is only 22
    // wide.
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

RackSidebarComponent::RackSidebarComponent()
{
    // Clicks on the bare column pass through to what lies behind it, while its child controls
    // still get theirs.
    setInterceptsMouseClicks (false, true);
    const auto& t = ThemePalette::instance().app.trackButtons;
    for (auto* b : {&collapseButton, &removeButton})
    {
        b->offBackground = t.muteSoloOff;
        b->offText = t.muteSoloOffText;
    }
    collapseButton.text = "<";
    // The callback is looked up at click time, so it can be set after construction. The copy stays
    // alive even if the call replaces it or deletes this column.
    collapseButton.onClick = [this] {
        if (auto f = onCollapseClicked)
            f();
    };
    removeButton.text = "X";
    removeButton.onClick = [this] {
        if (auto f = onRemoveClicked)
            f();
    };
    configureMuteButton();
    configureSoloButton();
    styleToggle (modulatorButton, "C", juce::Colour (0xff606060), juce::Colours::white);
    modulatorButton.setTooltip (
        "Modulators: open a panel to attach LFOs / envelopes / macros that move this effect's knobs automatically");
    // Without the picture the button keeps its "C".
    modulatorButton.icon = Virodad::loadResourceImage ("modulator.png");
    modulatorButton.onClick = [this] {
        if (auto f = onModulatorsToggled)
            f (modulatorButton.toggledOn);
    };
    styleKnobLabel (mixLabel, "MIX");
    styleKnobLabel (panLabel, "PAN");
}

void RackSidebarComponent::configureMuteButton()
{
    const auto& t = ThemePalette::instance().app.trackButtons;
    styleToggle (muteButton, "M", t.muteOn, t.muteOnText);
    muteButton.setTooltip ("Mute: silence this effect's output");
    // The button flips toggledOn before it calls onClick, so the callback receives the new state.
    // The solo and modulator buttons rely on the same order.
    muteButton.onClick = [this] {
        if (auto f = onMuteToggled)
            f (muteButton.toggledOn);
    };
}

void RackSidebarComponent::configureSoloButton()
{
    const auto& t = ThemePalette::instance().app.trackButtons;
    styleToggle (soloButton, "S", t.soloOn, t.soloOnText);
    soloButton.setTooltip ("Solo: temporarily mute every other effect so you hear only this one");
    soloButton.onClick = [this] {
        if (auto f = onSoloToggled)
            f (soloButton.toggledOn);
    };
}

// Adds the areas in this column's coordinates. The margin applies to the knobs only and may be
// negative: a 20-pixel knob becomes 28 wide with a margin of 4 and 12 wide with -4.
void RackSidebarComponent::addKnobAreas (juce::RectangleList<int>& areas, int margin) const
{
    // The mix knob answers for both, since the methods here show and hide the two together.
    if (!showKnobs || !mixKnob.isVisible())
        return;
    for (const juce::Component* knob : {static_cast<const juce::Component*> (&mixKnob), static_cast<const juce::Component*> (&panKnob)})
    {
        const auto b = knob->getBounds().expanded (margin);
        areas.add (b.withSize (juce::jmax (0, b.getWidth()), juce::jmax (0, b.getHeight())));
    }
    areas.add (mixLabel.getBounds());
    areas.add (panLabel.getBounds());
}

// Adds both knobs, hidden or not, mix before pan. The pointers are borrowed and last only as long
// as this column.
void RackSidebarComponent::collectKnobs (std::vector<juce::Component*>& knobs)
{
    knobs.push_back (&mixKnob);
    knobs.push_back (&panKnob);
}

// The slot becomes the parent component but doesn't own the column, as JUCE doesn't delete
// children added this way.
void RackSidebarComponent::attachTo (ModulatableSlotComponent& owner)
{
    owner.addAndMakeVisible (this);
    collapseButton.setTooltip ("Collapse this slot to a single row.");
    addAndMakeVisible (collapseButton);
    // addChildComponent doesn't make the child visible, so the flag decides whether it shows. The
    // labels and knobs below follow the same pattern.
    addChildComponent (removeButton);
    removeButton.setVisible (showRemoveButton);
    muteButton.setName ("MuteButton");
    soloButton.setName ("SoloButton");
    modulatorButton.setName ("ModulatorButton");
    for (auto* b : {&muteButton, &soloButton, &modulatorButton})
        addAndMakeVisible (b);
    for (auto* l : {&mixLabel, &panLabel})
    {
        addChildComponent (l);
        l->setVisible (showLabels && showKnobs);
    }
    for (auto* k : {&mixKnob, &panKnob})
    {
        addChildComponent (k);
        k->setVisible (showKnobs);
    }
}

// Reads the flags without changing them, so hiding and showing again brings back only what was
// switched on. After setShowMixPan (false), a call with true shows the buttons but no knobs.
void RackSidebarComponent::setControlsVisible (bool visible)
{
    setVisible (visible);
    for (auto* b : {&collapseButton, &muteButton, &soloButton, &modulatorButton})
        b->setVisible (visible);
    removeButton.setVisible (visible && showRemoveButton);
    mixLabel.setVisible (visible && showLabels && showKnobs);
    panLabel.setVisible (visible && showLabels && showKnobs);
    mixKnob.setVisible (visible && showKnobs);
    panKnob.setVisible (visible && showKnobs);
}

// Sets both flags, so it overrides an earlier setShowLabels (false); for knobs without labels,
// call setShowLabels after it. Positions and the title's start follow at the next layoutWithKnobs.
void RackSidebarComponent::setShowMixPan (bool show)
{
    showKnobs = show;
    showLabels = show;
    for (juce::Component* c : {(juce::Component*) &mixKnob, (juce::Component*) &panKnob, (juce::Component*) &mixLabel,
                               (juce::Component*) &panLabel})
        c->setVisible (show);
}

void RackSidebarComponent::setShowLabels (bool show)
{
    showLabels = show;
    mixLabel.setVisible (show);
    panLabel.setVisible (show);
}

// The collapse button changes place only at the next layout.
void RackSidebarComponent::setShowRemoveButton (bool show)
{
    showRemoveButton = show;
    removeButton.setVisible (show);
}

// Tints the modulator button with the accent colour. Once toggled on, a button with its icon is
// filled with the plain accent anyway, so the lit colour set here shows only when it falls back to
// its "C".
void RackSidebarComponent::setHighlighted (bool on)
{
    const auto& p = ThemePalette::instance();
    const auto off = on ? p.accent.primary : p.app.trackButtons.muteSoloOff;
    const auto lit = on ? p.accent.primary.brighter (0.15f) : juce::Colour (0xff606060);
    if (modulatorButton.offBackground == off && modulatorButton.onBackground == lit)
        return; // called on every rack refresh
    modulatorButton.offBackground = off;
    modulatorButton.onBackground = lit;
    modulatorButton.repaint();
}

void RackSidebarComponent::configureKnob (MappedKnob& knob, double min, double max, double interval,
                                          double defaultValue, int decimals, const juce::String& suffix,
                                          const juce::String& name, const juce::String& mappingName,
                                          bool notModulatable, std::function<void (double)> callback)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range comes before the value, because setValue clips to the range in force.
    knob.setRange (min, max, interval);
    // No notification, or configuring a knob a second time could call the callback from the first.
    knob.setValue (defaultValue, juce::dontSendNotification);
    knob.setDoubleClickReturnValue (true, defaultValue);
    knob.setNumDecimalPlacesToDisplay (decimals);
    knob.setTextValueSuffix (suffix);
    // A drag of 200 pixels crosses the whole range; for pan, from -1 to 1, that is one step of
    // 0.01 per pixel.
    knob.setMouseDragSensitivity (200);
    knob.setName (name);
    knob.mappingDisplayName = mappingName;
    knob.notModulatable = notModulatable;
    // The knob itself holds this function, so the captured reference stays valid as long as it can
    // be called. An empty callback is allowed.
    knob.onValueChange = [&knob, callback] {
        if (callback)
            callback (knob.getValue());
    };
}

void RackSidebarComponent::configureMixKnob (const juce::String& name, const juce::String& mappingName,
                                             bool notModulatable, std::function<void (double)> callback)
{
    // Mix and volume share one knob and label, so this replaces a "VOL" left by
    // configureVolumeKnob.
    mixLabel.setText ("MIX", juce::dontSendNotification);
    configureKnob (mixKnob, 0.0, 1.0, 0.01, 1.0, 2, {}, name, mappingName, notModulatable, std::move (callback));
}

void RackSidebarComponent::configurePanKnob (const juce::String& name, const juce::String& mappingName,
                                             bool notModulatable, std::function<void (double)> callback)
{
    configureKnob (panKnob, -1.0, 1.0, 0.01, 0.0, 2, {}, name, mappingName, notModulatable, std::move (callback));
    MappedKnob::stylePanKnob (panKnob);
}

// Reuses the mix knob for a level in dB, so the last of the two configurations wins. It starts at
// 0 dB, which the range should contain: with -60 to -6 it would be clipped to -6.
void RackSidebarComponent::configureVolumeKnob (double minDb, double maxDb, const juce::String& name,
                                                const juce::String& mappingName, bool notModulatable,
                                                std::function<void (double)> callback)
{
    mixLabel.setText ("VOL", juce::dontSendNotification);
    configureKnob (mixKnob, minDb, maxDb, 0.1, 0.0, 1, " dB", name, mappingName, notModulatable, std::move (callback));
}

// As in setKnobMapping, 0 means the mix or volume knob and any other number the pan knob.
void RackSidebarComponent::setKnobColours (int which, juce::Colour fill, juce::Colour outline, juce::Colour thumb)
{
    auto& k = which == 0 ? mixKnob : panKnob;
    k.setColour (juce::Slider::rotarySliderFillColourId, fill);
    k.setColour (juce::Slider::rotarySliderOutlineColourId, outline);
    k.setColour (juce::Slider::thumbColourId, thumb);
}

void RackSidebarComponent::setKnobMapping (int which, const juce::String& mappingId, const juce::String& parameterId)
{
    auto& k = which == 0 ? mixKnob : panKnob;
    k.setControllerTargetId (mappingId);
    k.parameterId = parameterId;
}

// Returns the y of the collapse button, from which the callers measure what lies below. With a
// remove button that is 21, one step of 17 below it; without one it is 4.
int RackSidebarComponent::layoutTopButtons()
{
    int top = 4;
    if (showRemoveButton)
    {
        removeButton.setBounds (5, 4, buttonSize, buttonSize);
        top = 21;
    }
    collapseButton.setBounds (5, top, buttonSize, buttonSize);
    return top;
}

// Stacks the buttons upwards from the bottom edge in steps of 17. At a height of 200, solo is at
// 179, mute at 162 and modulators at 145, and the title must end at 143.
void RackSidebarComponent::layoutBottomButtons()
{
    const int h = getHeight();
    soloButton.setBounds (5, h - 21, buttonSize, buttonSize);
    muteButton.setBounds (5, h - 38, buttonSize, buttonSize);
    modulatorButton.setBounds (5, h - 55, buttonSize, buttonSize);
    // attachTo adds the knobs after the buttons, so they would lie on top in a low slot. With
    // labels and no remove button the pan knob ends at 82 and meets the modulator button below a
    // height of 137.
    for (auto* b : {&soloButton, &muteButton, &modulatorButton})
        b->toFront (false);
    titleBottom = h - 57;
}

// Clears the flags as well as hiding the controls, so setControlsVisible (true) won't bring the
// knobs back; that takes setShowMixPan (true).
void RackSidebarComponent::layoutForMidiEffect (const juce::Component& owner)
{
    showKnobs = false;
    showLabels = false;
    for (juce::Component* c : {(juce::Component*) &mixKnob, (juce::Component*) &panKnob, (juce::Component*) &mixLabel,
                               (juce::Component*) &panLabel})
        c->setVisible (false);
    setBounds (0, 0, columnWidth, owner.getHeight());
    titleTop = layoutTopButtons() + 17;
    layoutBottomButtons();
}

void RackSidebarComponent::layoutWithKnobs (const juce::Component& owner)
{
    // The bounds must be set first, since layoutBottomButtons measures from the column's own
    // height.
    setBounds (0, 0, columnWidth, owner.getHeight());
    const int top = layoutTopButtons();
    int y = top + 17;
    if (showKnobs)
    {
        // With top at 4 and labels, the mix knob spans 31 to 51, the pan knob 62 to 82, and the
        // title starts at 82. Without labels the knobs span 21 to 41 and 42 to 62, and the title
        // starts at 62.
        if (showLabels)
        {
            mixLabel.setBounds (2, y, 22, 10);
            mixKnob.setBounds (3, top + 27, 20, 20);
            y = top + 48;
            panLabel.setBounds (2, y, 22, 10);
            panKnob.setBounds (3, y + 10, 20, 20);
            y += 30;
        }
        else
        {
            mixKnob.setBounds (3, y, 20, 20);
            y = top + 38;
            panKnob.setBounds (3, y, 20, 20);
            y += 20;
        }
    }
    titleTop = y;
    layoutBottomButtons();
}

void RackSidebarComponent::paintTitle (juce::Graphics& g, juce::Rectangle<int> panel, const juce::String& title,
                                       int column, int defaultTop, int defaultBottomMargin) const
{
    // A value of 0 or less counts as unset and gives way to the caller's default. For titleBottom
    // that includes slots of 57 pixels or less.
    const int top = titleTop > 0 ? titleTop : defaultTop;
    // titleBottom counts from the top but a margin from the bottom: in a panel 200 high, 143
    // becomes 57.
    const int bottomMargin = titleBottom > 0 ? panel.getHeight() - titleBottom : defaultBottomMargin;
    paintSlotTitle (g, panel, title, column, top, bottomMargin);
}

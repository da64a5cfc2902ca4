/*
 * Edits a working copy of one control's links. Selecting a row commits the editors to the link
 * shown before, then loads the new one; field edits other than the name write the whole link back
 * and hand the full list to the apply callback. Two flags stop this loop from feeding itself:
 * loadingEditors mutes editor callbacks while fields are filled, and rebuildingList makes a row
 * change move nothing but the index. The MIDI-thread entry points touch atomics and post to the
 * message thread, where a learned CC fills the editors. A 30 Hz timer drives meters and lamps.
 */
#include "widgets/ControllerLinkDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace MappedControlHelpers
{
namespace
{
using Link = ControllerLinkUiState;

// The one open dialog or null: set by its constructor, cleared by its
// destructor while it still points there.
ControllerLinkDialogMockup*& controllerLinkDialogInstance()
{
    static ControllerLinkDialogMockup* dialog = nullptr;
    return dialog;
}

// Set on the message thread while a dialog learns a CC; the MIDI thread
// takes it with one exchange, so only the first CC is captured.
std::atomic<bool>& ccLearnArmed()
{
    static std::atomic<bool> armed{false};
    return armed;
}

// Whether a dialog is registered, for the MIDI thread, which never reads the
// dialog itself: it posts, and the message thread looks the dialog up.
std::atomic<bool>& dialogRegistered()
{
    static std::atomic<bool> registered{false};
    return registered;
}

// Translates a formula id from formulaBox into the curve number that MappingPreview::paint draws.
// Formula 3 becomes mode 4, the square root, and 101 becomes mode 2, the rising stairs. Formula 1
// and an empty selection (id 0) fall to the straight line. A new formula needs a case here, a
// curve in paint and a term in its output calculation.
int previewModeFor (int formula)
{
    switch (formula)
    {
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 101:
        return 2;
    case 102:
        return 3;
    default:
        return 0;
    }
}
} // namespace

// Returned by reference so that the application can assign the function. It is empty until then,
// which is why rebuildTrackList tests it before calling.
std::function<std::vector<ControllerMappingTrackInfo>()>& trackListProvider()
{
    static std::function<std::vector<ControllerMappingTrackInfo>()> provider;
    return provider;
}

// Takes the track index and whether to measure before the fader. timerCallback calls it at the
// timer rate while a sidechain link with a track is shown, so it has to be quick.
std::function<ControllerMappingTrackLevels (int, bool)>& trackLevelsProvider()
{
    static std::function<ControllerMappingTrackLevels (int, bool)> provider;
    return provider;
}

// The dialog takes the links by value, so the caller's list stays as it was and changes come back
// through apply. The unnamed first argument is ignored.
void launchControllerLinkDialog (const juce::String&, const LinkList& links,
                                 std::function<void (const LinkList&)> apply)
{
    // The themed window: counted among the open dialogs, closed by Escape.
    Virodad::ThemedDialog::launchWindow (std::make_unique<ControllerLinkDialogMockup> (links, std::move (apply)),
                                        "Controller Mapping", false, nullptr);
}

ControllerLinkDialogMockup* ControllerLinkDialogMockup::instance()
{
    return controllerLinkDialogInstance();
}

// Clamps the input to 0..1 and repaints when it has moved noticeably, which spares redraws when a
// controller or the timer repeats a value.
void ControllerLinkDialogMockup::MappingPreview::setInput (float v)
{
    v = juce::jlimit (0.0f, 1.0f, v);
    // Without the hasInput test a first value equal to the stored one would be dropped and its
    // point would not appear.
    if (hasInput && std::abs (v - inputValue) < 0.00001f)
        return;
    inputValue = v;
    hasInput = true;
    repaint();
}

// Draws back to front: box, grid, curve, axis names and, once an input is known, the current point
// with its read-out. The curve and the point are computed separately from the same mode, so both
// need changing together.
void ControllerLinkDialogMockup::MappingPreview::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette.dialog.inputBg);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // Room on the right for the read-out column.
    const juce::Rectangle<float> plot (12.0f, 10.0f, std::max (0.0f, (float)getWidth() - 94.0f),
                                       std::max (0.0f, (float)getHeight() - 20.0f));
    // Maps unit coordinates to pixels and flips y, since screen y grows downwards. In a preview
    // 130 high the plot runs from 10 to 120, so y = 0.25 lands at 120 - 27.5 = 92.5.
    const auto at = [&plot] (float x, float y)
    { return juce::Point<float> (plot.getX() + x * plot.getWidth(), plot.getBottom() - y * plot.getHeight()); };

    g.setColour (palette.combo.outline.withAlpha (0.5f));
    for (int q = 1; q < 4; ++q)
    {
        const float f = (float)q / 4.0f;
        g.drawHorizontalLine ((int)at (0.0f, f).y, plot.getX(), plot.getRight());
        g.drawVerticalLine ((int)at (f, 0.0f).x, plot.getY(), plot.getBottom());
    }

    juce::Path curve;
    switch (mode)
    {
    case 1:
        curve.startNewSubPath (at (0.0f, 1.0f));
        curve.lineTo (at (1.0f, 0.0f));
        break;
    case 2:
    case 3:
        // Six equal treads climb through the levels 0, 0.2 ... 1, or descend in mode 3. For mode
        // 2, step 3 is flat at 0.6 from x = 0.5 to 0.667. The line to the start of the next tread
        // has the same x as the last end, which draws the vertical riser.
        for (int step = 0; step < 6; ++step)
        {
            const float level = (float)(mode == 2 ? step : 5 - step) / 5.0f;
            const float x0 = (float)step / 6.0f, x1 = (float)(step + 1) / 6.0f;
            if (step == 0)
                curve.startNewSubPath (at (x0, level));
            else
                curve.lineTo (at (x0, level));
            curve.lineTo (at (x1, level));
        }
        break;
    case 4:
    case 5:
        // Sixty-four short segments approximate the bend. The square root lies above the diagonal
        // (0.25 gives 0.5) and the square below it (0.5 gives 0.25).
        for (int i = 0; i <= 64; ++i)
        {
            const float x = (float)i / 64.0f;
            const auto p = at (x, mode == 4 ? std::sqrt (x) : x * x);
            if (i == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
        break;
    // The two points at x = 0.5 make the jump vertical, at the same threshold the output
    // calculation below uses.
    case 6:
        curve.startNewSubPath (at (0.0f, 0.0f));
        curve.lineTo (at (0.5f, 0.0f));
        curve.lineTo (at (0.5f, 1.0f));
        curve.lineTo (at (1.0f, 1.0f));
        break;
    default:
        curve.startNewSubPath (at (0.0f, 0.0f));
        curve.lineTo (at (1.0f, 1.0f));
        break;
    }
    g.setColour (palette.accent.primary.withAlpha (0.25f));
    g.strokePath (curve, juce::PathStrokeType (5.0f));
    g.setColour (palette.accent.primary);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    g.setColour (palette.dialog.subduedText);
    g.setFont (11.0f);
    g.drawText ("Input", plot.withY (plot.getBottom()).withHeight (10.0f), juce::Justification::centred, false);
    {
        // The text is laid out as a wide strip as long as the plot is high, then turned a quarter
        // anticlockwise around its own centre. The saved state ends with this block, so later
        // drawing is not rotated.
        juce::Graphics::ScopedSaveState saved (g);
        const auto centre = juce::Point<float> (6.0f, plot.getCentreY());
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.drawText ("Output", juce::Rectangle<float> (plot.getHeight(), 10.0f).withCentre (centre),
                    juce::Justification::centred, false);
    }

    if (!hasInput)
        return;
    const float x = inputValue;
    // Modes 0 and 2 fall through to the input itself. For an input of 0.25, mode 1 gives 0.75,
    // mode 4 gives 0.5, mode 5 gives 0.0625 and mode 6 gives 0.
    const float o = mode == 1 || mode == 3 ? 1.0f - x
                    : mode == 4            ? std::sqrt (x)
                    : mode == 5            ? x * x
                    : mode == 6            ? (x >= 0.5f ? 1.0f : 0.0f)
                                           : x;
    const auto point = at (x, o);
    g.setColour (palette.accent.primary.withAlpha (0.3f));
    g.drawVerticalLine ((int)point.x, plot.getY(), plot.getBottom());
    g.drawHorizontalLine ((int)point.y, plot.getX(), plot.getRight());
    g.setColour (palette.accent.primary.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (point));
    g.setColour (palette.dialog.titleText);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (point));

    // The 94 pixels held back from the plot width are its left margin of 12, this gap of 8, the
    // column of 70 and 4 spare at the right edge.
    auto column = juce::Rectangle<float> (plot.getRight() + 8.0f, plot.getY(), 70.0f, 14.0f);
    g.setColour (palette.dialog.subduedText);
    for (const auto& line : {juce::String ("Input"), juce::String (x, 3), juce::String ("Output"), juce::String (o, 3)})
    {
        g.drawText (line, column, juce::Justification::centredLeft, false);
        column.translate (0.0f, 16.0f);
    }
}

// Compares with the levels last drawn, not the last ones offered, so a slow drift still adds up to
// a repaint: from 0.500, a level of 0.504 is skipped and 0.506 is drawn.
void ControllerLinkDialogMockup::ScTrackMeter::setLevels (float a, float b)
{
    if (std::abs (a - level1) <= 0.005f && std::abs (b - level2) <= 0.005f)
        return;
    level1 = a;
    level2 = b;
    repaint();
}

// Draws two bars side by side, rising from one pixel above the bottom. In the 14 by 18 space that
// resized gives it, the bars are 6 wide at x = 0 and 7, and a level of 0.5 is 8 high.
void ControllerLinkDialogMockup::ScTrackMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (ThemePalette::instance().dialog.inputBg);
    g.fillRoundedRectangle (bounds, 2.0f);
    const float barWidth = bounds.getWidth() / 2.0f - 1.0f;
    const float room = bounds.getHeight() - 2.0f;
    int index = 0;
    for (const float level : {level1, level2})
    {
        const float h = juce::jlimit (0.0f, 1.0f, level) * room;
        // A bar under half a pixel is left out, so silence shows an empty meter.
        if (h >= 0.5f)
        {
            // The height is clamped but the colour looks at the raw level, so anything above 0.9,
            // including levels over 1, is red.
            g.setColour (juce::Colour (level > 0.9f ? 0xffff4040 : level > 0.6f ? 0xffffcc00 : 0xff40cc40));
            g.fillRect (
                juce::Rectangle<float> ((float)index * (barWidth + 1.0f), bounds.getBottom() - 1.0f - h, barWidth, h));
        }
        ++index;
    }
}

// Called on timer ticks, so an unchanged state must not cost a repaint.
void ControllerLinkDialogMockup::ScSensLed::setLit (bool on)
{
    if (on == lit)
        return;
    lit = on;
    repaint();
}

void ControllerLinkDialogMockup::ScSensLed::paint (juce::Graphics& g)
{
    // The shorter side sets the diameter, which keeps the lamp round in a space that is not
    // square.
    const float size = (float)std::min (getWidth(), getHeight()) - 2.0f;
    const auto lamp = juce::Rectangle<float> (size, size).withCentre (getLocalBounds().toFloat().getCentre());
    if (lit)
    {
        g.setColour (juce::Colour (0xff40ff40).withAlpha (0.3f));
        g.fillEllipse (lamp.expanded (2.0f));
    }
    g.setColour (juce::Colour (lit ? 0xff40ff40 : 0xff1a3010));
    g.fillEllipse (lamp);
}

// The row component carries nothing but the strength bar; the name and activity lamp beneath it
// are painted by paintListBoxItem.
ControllerLinkDialogMockup::LinkRowComponent::LinkRowComponent (ControllerLinkDialogMockup& o) : owner (o)
{
    // Clicks beside the bar reach the list row below, which selects it.
    setInterceptsMouseClicks (false, true);
    const auto& palette = ThemePalette::instance();
    strength.setSliderStyle (juce::Slider::LinearBar);
    strength.setRange (0.0, 1.0, 0.01);
    strength.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    strength.setColour (juce::Slider::thumbColourId, palette.accent.primary);
    strength.setColour (juce::Slider::trackColourId, palette.dialog.inputBg);
    strength.setTooltip ("How strongly this link moves the control.");
    // Reads rowIndex at the time of the change, because the list can hand this component to
    // another row.
    strength.onValueChange = [this] { owner.setStrength (rowIndex, (float)strength.getValue()); };
    addAndMakeVisible (strength);
}

// Points a reused component at a row. The value is set silently, as a notification here would come
// back through setStrength and commit the editors in the middle of a list update.
void ControllerLinkDialogMockup::LinkRowComponent::setRow (int row, float value)
{
    rowIndex = row;
    strength.setValue (value, juce::dontSendNotification);
}

// Takes the right 50 pixels, the width paintListBoxItem keeps free of text. In a row 30 high the
// bar starts at y = 5 and is 20 high.
void ControllerLinkDialogMockup::LinkRowComponent::resized()
{
    auto bar = getLocalBounds().removeFromRight (50).reduced (2, 0);
    bar.removeFromTop (5);
    strength.setBounds (bar.withHeight (std::max (0, getHeight() - 10)));
}

// Fills the fixed lists and styles first, then connects the callbacks, registers the dialog and
// finally selects and loads the first link. Device, track and formula lists depend on the link and
// are built during loading.
ControllerLinkDialogMockup::ControllerLinkDialogMockup (LinkList initial, std::function<void (const LinkList&)> apply)
    : links (std::move (initial)), applyLinks (std::move (apply))
{
    const auto& palette = ThemePalette::instance();
    title.setText ("Controller Mapping", juce::dontSendNotification);
    subtitle.setText ("Link one control to multiple controller sources", juce::dontSendNotification);
    Virodad::ThemedDialog::styleLabel (title, 3);
    Virodad::ThemedDialog::styleLabel (subtitle, 0);
    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);

    const std::pair<juce::Label*, const char*> labelTexts[] = {
        {&nameLabel, "Link Name"},         {&typeLabel, "Link Type"},       {&inputLabel, "MIDI Input"},
        {&channelLabel, "Channel"},        {&ccLabel, "CC Number"},         {&shortcutLabel, "Shortcut"},
        {&trackLabel, "Source Track"},     {&tapLabel, "Tap Point"},        {&sensitivityLabel, "Sensitivity"},
        {&attackLabel, "Attack (ms)"},     {&releaseLabel, "Release (ms)"}, {&formulaLabel, "Mapping Formula"},
        {&takeoverLabel, "Takeover"},      {&rangeLabel, "Output Range"},   {&stepLabel, "Step N"},
        {&previewLabel, "Mapping Preview"}};
    for (const auto& [label, text] : labelTexts)
    {
        label->setText (text, juce::dontSendNotification);
        Virodad::ThemedDialog::styleLabel (*label, 0);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }
    addAndMakeVisible (trackMeter);
    addAndMakeVisible (sensitivityLamp);

    typeBox.addItem ("MIDI CC", 1);
    typeBox.addItem ("Keyboard Shortcut", 2);
    typeBox.addItem ("Sidechain", 3);
    // The item id is what the link stores as its midiChannel: 1 means any channel and channel 3 is
    // stored as 4.
    channelBox.addItem ("Any", 1);
    for (int c = 1; c <= 16; ++c)
        channelBox.addItem (juce::String (c), c + 1);
    takeoverBox.addItem ("Jump (Instant)", 1);
    takeoverBox.addItem ("Pickup (Catch up)", 2);
    takeoverBox.addItem ("Value Scaling", 3);
    tapBox.addItem ("Post-Fader", 1);
    tapBox.addItem ("Pre-Fader", 2);

    addButton.setTooltip ("Add another way to drive this control.");
    removeButton.setTooltip ("Remove the selected link.");
    nameEditor.setTooltip ("A name for this link, so you can tell it apart from the others.");
    typeBox.setTooltip ("What drives this control - a MIDI controller, a keyboard shortcut, or another track's level.");
    learnButton.setTooltip ("Listen for the next controller you move, and bind it to this control.");
    inputBox.setTooltip ("The MIDI device this link listens to.");
    channelBox.setTooltip ("The MIDI channel this link listens on.");
    shortcutEditor.setTooltip ("Press the key combination you want to use, and it appears here.");
    formulaBox.setTooltip ("How the incoming value is mapped onto the control's range.");
    takeoverBox.setTooltip ("What happens when the controller and the control disagree: jump straight to the "
                            "controller, wait until it passes the current value, or scale from where it is.");
    percentButton.setTooltip (
        "Read the step size as a percentage of the control's range instead of an absolute amount.");
    trackBox.setTooltip ("The track whose level drives this control.");
    tapBox.setTooltip ("Whether the source track is measured before or after its fader.");

    // The button flips its state before onClick runs, so the click handlers read the new state.
    learnButton.setClickingTogglesState (true);
    percentButton.setClickingTogglesState (true);
    const auto onColour = palette.accent.primary.withBrightness (0.45f).withMultipliedSaturation (1.2f);
    learnButton.setColour (juce::TextButton::buttonOnColourId, onColour);
    percentButton.setColour (juce::TextButton::buttonOnColourId, onColour);
    statusLabel.setColour (juce::Label::textColourId, palette.dialog.subduedText);
    statusLabel.setFont (11.0f);
    percentButton.setColour (juce::TextButton::buttonColourId, palette.dialog.inputBg);
    percentButton.setColour (juce::TextButton::textColourOffId, palette.dialog.subduedText);
    percentButton.setColour (juce::TextButton::textColourOnId, palette.dialog.okButtonText);
    for (auto* secondary : {&addButton, &learnButton})
        Virodad::ThemedDialog::styleSecondaryButton (*secondary);
    for (auto* primary : {&removeButton, &closeButton})
        Virodad::ThemedDialog::stylePrimaryButton (*primary);
    for (auto* e : {&nameEditor, &shortcutEditor})
        Virodad::ThemedDialog::styleTextEditor (*e, false);
    for (auto* b : {&typeBox, &inputBox, &channelBox, &formulaBox, &takeoverBox, &trackBox, &tapBox})
        Virodad::ThemedDialog::styleComboBox (*b);

    // Ranges, steps and decimals of the number fields; the values are the
    // new-link defaults until a link is loaded.
    const struct
    {
        Virodad::NumericEditor* editor;
        double minimum, maximum, step;
        int decimals;
        double initial;
    } numbers[] = {
        {&ccEditor, 0, 127, 1, 0, 1},
        {&outMinEditor, -1000000, 1000000, 0.01, 2, 0},
        {&outMaxEditor, -1000000, 1000000, 0.01, 2, 1},
        {&stepEditor, 0.001, 1000, 0.01, 3, 0.05},
        {&sensitivityEditor, 0.01, 10, 0.1, 2, 1},
        {&attackEditor, 0.1, 5000, 1, 1, 10},
        {&releaseEditor, 0.1, 5000, 1, 1, 100},
    };
    // The range goes in before the value, and the callback is attached last, so setting the
    // defaults cannot start a commit.
    for (const auto& n : numbers)
    {
        n.editor->setRange (n.minimum, n.maximum, n.step, n.decimals);
        n.editor->setValue (n.initial, false);
        // The same colours as the themed text fields.
        n.editor->setColours (palette.dialog.inputBg, palette.dialog.titleText, palette.combo.outline,
                              palette.dialog.accentDark, palette.dialog.titleText);
        n.editor->getEditor().applyFontToAllText (juce::Font (13.0f), true);
        n.editor->onValueChange = [this] (double) { commitEditorsToLink(); };
    }
    for (auto* c : std::initializer_list<juce::Component*>{
             &nameEditor,        &shortcutEditor, &ccEditor,      &outMinEditor, &outMaxEditor, &stepEditor,
             &sensitivityEditor, &attackEditor,   &releaseEditor, &typeBox,      &inputBox,     &channelBox,
             &formulaBox,        &takeoverBox,    &trackBox,      &tapBox,       &learnButton,  &percentButton,
             &addButton,         &removeButton,   &closeButton,   &statusLabel,  &preview})
        addAndMakeVisible (c);
    shortcutEditor.onTextChange = [this] { commitEditorsToLink(); };
    // Typing a name updates the link and its row without calling applyLinks on each keystroke. The
    // name goes out with the next commit, at the latest when the dialog closes through close().
    nameEditor.onTextChange = [this]
    {
        if (loadingEditors || selectedIndex < 0 || selectedIndex >= (int)links.size())
            return;
        links[(size_t)selectedIndex].name = nameEditor.getText();
        list.repaintRow (selectedIndex);
    };
    for (auto* b : {&inputBox, &channelBox, &takeoverBox, &trackBox, &tapBox})
        b->onChange = [this] { commitEditorsToLink(); };
    // A new type changes the available formulas, the visible fields and what learning listens for.
    // The order matters: the formula list must be rebuilt before the preview mode and the
    // visibility are read from it.
    typeBox.onChange = [this]
    {
        if (loadingEditors)
            return;
        const bool wasLearning = isLearning();
        rebuildFormulaList (currentType(), formulaBox.getSelectedId());
        updatePreviewMode();
        updateFieldVisibility();
        // Run again even if learning was already on, because the prompt and the MIDI arm flag
        // depend on the type. Going from CC to shortcut keeps the button on but disarms CC
        // capture; going to sidechain ends learning.
        setLearning (wasLearning && currentType() != Link::sidechain);
        commitEditorsToLink();
        // Must follow updateFieldVisibility, since the layout gives rows to visible fields.
        resized();
        repaint();
    };
    // No layout pass is needed: both keyboard formulas show the step row, and for the other types
    // visibility does not depend on the formula.
    formulaBox.onChange = [this]
    {
        if (loadingEditors)
            return;
        updatePreviewMode();
        updateFieldVisibility();
        commitEditorsToLink();
    };
    percentButton.onClick = [this]
    {
        stepLabel.setText (percentButton.getToggleState() ? "Step N (%)" : "Step N", juce::dontSendNotification);
        commitEditorsToLink();
    };
    learnButton.onClick = [this]
    {
        const bool on = learnButton.getToggleState();
        setLearning (on);
        // Stores what is on screen before a captured input changes part of it.
        if (on)
            commitEditorsToLink();
    };
    addButton.onClick = [this] { addLink(); };
    removeButton.onClick = [this] { removeSelectedLink(); };
    closeButton.onClick = [this] { close(); };

    list.setModel (this);
    list.setRowHeight (30);
    list.setColour (juce::ListBox::backgroundColourId, palette.dialog.inputBg);
    list.setColour (juce::ListBox::outlineColourId, palette.combo.outline);
    addAndMakeVisible (list);

    // From here MIDI events can be posted to this dialog. They run on the message thread, so they
    // wait until construction there has finished.
    controllerLinkDialogInstance() = this;
    dialogRegistered().store (true);
    setWantsKeyboardFocus (true);
    setSize (700, 550);

    // The editors need a link to show, so an empty list starts with one default link.
    if (links.empty())
        links.push_back (Link{});
    // With the flag up, the selection callback just records index 0. Otherwise it would commit the
    // still unloaded editors over the first link.
    rebuildingList = true;
    list.updateContent();
    list.selectRow (0);
    rebuildingList = false;
    loadLinkIntoEditors (0);
    updateFieldVisibility();
    // Setting the size has already laid out the dialog once, but with fields that are hidden by
    // now.
    resized();
    startTimerHz (30);
}

// The model is detached first so that the list cannot call back into a dialog being destroyed.
ControllerLinkDialogMockup::~ControllerLinkDialogMockup()
{
    list.setModel (nullptr);
    stopTimer();
    // If a newer dialog has registered itself meanwhile, its pointer and flags must survive this
    // one. Calls already posted look the pointer up when they run and do nothing if it is null.
    if (controllerLinkDialogInstance() == this)
    {
        controllerLinkDialogInstance() = nullptr;
        dialogRegistered().store (false);
        ccLearnArmed().store (false);
    }
}

// Offers the formulas that fit the link type and keeps the wanted one if it is among them. Formula
// 2 survives a change from CC to sidechain, formula 3 becomes 1 there, and either becomes 101 for
// a keyboard shortcut.
void ControllerLinkDialogMockup::rebuildFormulaList (int linkType, int keepId)
{
    formulaBox.clear (juce::dontSendNotification);
    int first = 1;
    bool keep = false;
    if (linkType == Link::keyboardShortcut)
    {
        formulaBox.addItem ("Increment (Input + N)", 101);
        formulaBox.addItem ("Decrement (Input - N)", 102);
        first = 101;
        keep = keepId == 101 || keepId == 102;
    }
    else if (linkType == Link::sidechain)
    {
        formulaBox.addItem ("Default (Envelope -> Output Range)", 1);
        formulaBox.addItem ("Inverted (Reverse Envelope -> Output)", 2);
        keep = keepId == 1 || keepId == 2;
    }
    else
    {
        formulaBox.addItem ("Linear (Direct)", 1);
        formulaBox.addItem ("Inverted (Reverse Input -> Output)", 2);
        formulaBox.addItem ("Logarithmic (More low-end control)", 3);
        formulaBox.addItem ("Exponential (More high-end control)", 4);
        formulaBox.addItem ("Toggle (On / Off)", 5);
        keep = keepId >= 1 && keepId <= 5;
    }
    // Silent, so the caller decides when to update the preview and commit.
    formulaBox.setSelectedId (keep ? keepId : first, juce::dontSendNotification);
}

// Lists the current inputs without blanks or duplicates, with ids starting at 2 because 1 is "Any
// Input".
void ControllerLinkDialogMockup::rebuildInputList (const juce::String& device)
{
    inputBox.clear (juce::dontSendNotification);
    inputBox.addItem ("Any Input", 1);
    juce::StringArray names;
    if (midiInputNamesProvider())
        for (const auto& name : midiInputNamesProvider()())
            if (name.isNotEmpty() && name != "Any Input" && !names.contains (name))
                names.add (name);
    // A device that is not connected is still listed. The commit stores the text of the box, so
    // leaving it out would replace the saved device with "Any Input".
    if (device.isNotEmpty() && device != "Any Input" && !names.contains (device))
        names.add (device);
    for (int i = 0; i < names.size(); ++i)
        inputBox.addItem (names[i], i + 2);
    // An empty name or "Any Input" is not in the array, gives -1 and so selects id 1.
    const int index = names.indexOf (device);
    inputBox.setSelectedId (index >= 0 ? index + 2 : 1, juce::dontSendNotification);
}

// Item ids are the track index plus 2, as combo box id 0 means no selection and 1 is "(None)".
// Track 0 has id 2, and the commit subtracts 2 again, which turns "(None)" into -1.
void ControllerLinkDialogMockup::rebuildTrackList (int trackIndex)
{
    trackBox.clear (juce::dontSendNotification);
    trackBox.addItem ("(None)", 1);
    bool listed = false;
    if (trackListProvider())
        for (const auto& track : trackListProvider()())
        {
            trackBox.addItem (track.name, track.trackIndex + 2);
            listed = listed || track.trackIndex == trackIndex;
        }
    // A stored track that the provider does not list is shown as "(None)", and the next commit
    // writes that choice to the link.
    trackBox.setSelectedId (trackIndex >= 0 && listed ? trackIndex + 2 : 1, juce::dontSendNotification);
}

// Copies one link into the fields, adapting stored values to what the fields can show. An index
// outside the list changes nothing.
void ControllerLinkDialogMockup::loadLinkIntoEditors (int index)
{
    if (index < 0 || index >= (int)links.size())
        return;
    const auto& link = links[(size_t)index];
    // Stays up until the last field is set. A commit in between would write a mix of the old and
    // the new link.
    loadingEditors = true;
    nameEditor.setText (link.name, false);
    // The type comes first because currentType is used to choose the formula list and, further
    // down, the learning prompt.
    typeBox.setSelectedId (juce::jlimit (1, 3, link.linkType), juce::dontSendNotification);
    rebuildFormulaList (currentType(), link.formula);
    rebuildInputList (link.inputDevice);
    channelBox.setSelectedId (juce::jlimit (1, 17, link.midiChannel), juce::dontSendNotification);
    // The number is stored as text: "200" is limited to 127, and text that does not start with a
    // number reads as 0.
    ccEditor.setValue (juce::jlimit (0, 127, link.ccNumber.getIntValue()), false);
    shortcutEditor.setText (link.shortcut, false);
    takeoverBox.setSelectedId (juce::jlimit (1, 3, link.takeover + 1), juce::dontSendNotification);
    outMinEditor.setValue (readNumber (link.outputMin), false);
    outMaxEditor.setValue (readNumber (link.outputMax), false);
    stepEditor.setValue (readNumber (link.step), false);
    percentButton.setToggleState (link.stepIsPercent, juce::dontSendNotification);
    stepLabel.setText (link.stepIsPercent ? "Step N (%)" : "Step N", juce::dontSendNotification);
    rebuildTrackList (link.sidechainTrackIndex);
    tapBox.setSelectedId (link.sidechainPreFader ? 2 : 1, juce::dontSendNotification);
    sensitivityEditor.setValue (link.sidechainSensitivity, false);
    attackEditor.setValue (link.sidechainAttackMs, false);
    releaseEditor.setValue (link.sidechainReleaseMs, false);
    // Learning belongs to the link it was started for, so changing links ends it and disarms the
    // MIDI thread.
    setLearning (false);
    updatePreviewMode();
    updateFieldVisibility();
    loadingEditors = false;
    // The new link may be of another type with other rows, so the layout follows the visibility.
    resized();
    repaint();
}

// Overwrites the selected link with every field, hidden ones included, so settings of another type
// are kept when the type changes. Strength is the exception: setStrength writes it directly.
void ControllerLinkDialogMockup::commitEditorsToLink()
{
    // Covers callbacks fired during loading and the state with no links left, where selectedIndex
    // is -1.
    if (loadingEditors || selectedIndex < 0 || selectedIndex >= (int)links.size())
        return;
    auto& link = links[(size_t)selectedIndex];
    link.name = nameEditor.getText();
    link.linkType = currentType();
    link.inputDevice = inputBox.getText().isEmpty() ? juce::String ("Any Input") : inputBox.getText();
    link.midiChannel = channelBox.getSelectedId();
    link.ccNumber = juce::String (juce::roundToInt (ccEditor.getValue()));
    link.shortcut = shortcutEditor.getText();
    link.formula = formulaBox.getSelectedId();
    link.takeover = juce::jlimit (0, 2, takeoverBox.getSelectedId() - 1);
    // Range ends are kept as text with two decimals, so 0.126 is stored as "0.13"; the step keeps
    // three.
    link.outputMin = juce::String (outMinEditor.getValue(), 2);
    link.outputMax = juce::String (outMaxEditor.getValue(), 2);
    link.step = juce::String (stepEditor.getValue(), 3);
    link.stepIsPercent = percentButton.getToggleState();
    link.sidechainTrackIndex = trackBox.getSelectedId() - 2;
    link.sidechainTrackName = trackBox.getText();
    link.sidechainPreFader = tapBox.getSelectedId() == 2;
    link.sidechainSensitivity = (float)sensitivityEditor.getValue();
    link.sidechainAttackMs = (float)attackEditor.getValue();
    link.sidechainReleaseMs = (float)releaseEditor.getValue();
    list.repaintRow (selectedIndex);
    // Receives the complete list, not just the changed link.
    if (applyLinks)
        applyLinks (links);
}

void ControllerLinkDialogMockup::updatePreviewMode()
{
    preview.mode = previewModeFor (formulaBox.getSelectedId());
    preview.repaint();
}

// Shows the fields that mean something for the current type. It moves nothing, so a caller that
// has changed the type also calls resized.
void ControllerLinkDialogMockup::updateFieldVisibility()
{
    const int type = currentType();
    const bool cc = type == Link::midiCc, key = type == Link::keyboardShortcut, sc = type == Link::sidechain;
    const int formula = formulaBox.getSelectedId();
    for (auto* c : std::initializer_list<juce::Component*>{&inputBox, &channelBox, &ccEditor, &takeoverBox, &inputLabel,
                                                           &channelLabel, &ccLabel, &takeoverLabel})
        c->setVisible (cc);
    shortcutEditor.setVisible (key);
    shortcutLabel.setVisible (key);
    // The step size has a meaning for increment and decrement alone.
    const bool step = key && (formula == 101 || formula == 102);
    stepEditor.setVisible (step);
    percentButton.setVisible (step);
    stepLabel.setVisible (step);
    for (auto* c : std::initializer_list<juce::Component*>{&trackBox, &tapBox, &sensitivityEditor, &attackEditor,
                                                           &releaseEditor, &trackLabel, &tapLabel, &sensitivityLabel,
                                                           &attackLabel, &releaseLabel, &trackMeter, &sensitivityLamp})
        c->setVisible (sc);
    for (auto* c : std::initializer_list<juce::Component*>{&outMinEditor, &outMaxEditor, &rangeLabel})
        c->setVisible (cc || sc);
    learnButton.setVisible (!sc);
    statusLabel.setVisible (!sc);
}

// Brings the button, prompt, arm flag and keyboard focus into line with one state. It rewrites the
// status text, so a "Captured" message has to be set after this call.
void ControllerLinkDialogMockup::setLearning (bool on)
{
    // Silent, because learnButton's own click handler calls this method.
    learnButton.setToggleState (on, juce::dontSendNotification);
    learnButton.setButtonText (on ? "Stop listening" : "Learn");
    const bool key = currentType() == Link::keyboardShortcut;
    if (key)
        statusLabel.setText (on ? "Listening... press a key combination" : "Click Learn to capture a keyboard shortcut",
                             juce::dontSendNotification);
    else
        statusLabel.setText (on ? "Listening... first incoming CC will be captured"
                                : "Click Learn to capture incoming CC",
                             juce::dontSendNotification);
    // Armed for CC links alone, as shortcuts arrive through keyPressed. A dialog that is no longer
    // the registered one must leave the flag to its successor.
    if (controllerLinkDialogInstance() == this)
        ccLearnArmed().store (on && !key && currentType() != Link::sidechain);
    // keyPressed needs the focus here, or the combination would go to whichever component held it.
    if (on && key && isShowing())
        grabKeyboardFocus();
}

// Marks every CC link with this controller number as active and, if the selected link is one of
// them, moves the preview point. The channel and device play no part in the match.
void ControllerLinkDialogMockup::feedPreviewCC (int controller, int value)
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Off the message thread the call posts itself again. The safe pointer turns null if the
        // dialog is deleted before the message runs.
        juce::Component::SafePointer<ControllerLinkDialogMockup> safe (this);
        juce::MessageManager::callAsync (
            [safe, controller, value]
            {
                if (auto* dialog = safe.getComponent())
                    dialog->feedPreviewCC (controller, value);
            });
        return;
    }
    const auto now = juce::Time::getMillisecondCounter();
    bool selectedMatches = false;
    for (int i = 0; i < (int)links.size(); ++i)
    {
        const auto& link = links[(size_t)i];
        // Limits the stored number the same way loading does, so a link reacts to the CC its
        // editor shows.
        if (link.linkType == Link::midiCc && juce::jlimit (0, 127, link.ccNumber.getIntValue()) == controller)
        {
            lastCcActivity[i] = now;
            selectedMatches = selectedMatches || i == selectedIndex;
        }
    }
    // Scales 0..127 to 0..1, so a value of 64 gives about 0.504.
    if (selectedMatches)
        preview.setInput ((float)value / 127.0f);
}

// Takes a received CC as the selected link's source and ends learning. False means it was not
// wanted, which also happens when learning was stopped while the posted call was waiting.
bool ControllerLinkDialogMockup::offerLearnCc (int channel, int controller, int, const juce::String& deviceName)
{
    if (!isLearning() || currentType() == Link::keyboardShortcut)
        return false;
    channel = juce::jlimit (1, 16, channel);
    controller = juce::jlimit (0, 127, controller);
    // Device, channel and number belong together, so they are set with callbacks muted and then
    // committed once.
    loadingEditors = true;
    // Without a device name the current input choice stays.
    if (deviceName.isNotEmpty())
        rebuildInputList (deviceName);
    // Shifted by one because id 1 is "Any": CC 74 on channel 3 selects id 4 and is stored as
    // channel 4 with number "74".
    channelBox.setSelectedId (channel + 1, juce::dontSendNotification);
    ccEditor.setValue (controller, false);
    loadingEditors = false;
    commitEditorsToLink();
    setLearning (false);
    statusLabel.setText ("Captured CC" + juce::String (controller) + " on channel " + juce::String (channel),
                         juce::dontSendNotification);
    return true;
}

// True tells the caller that this CC was claimed for learning; the dialog itself is filled in
// later, on the message thread.
bool ControllerLinkDialogMockup::offerLearnCcFromMidiThread (int channel, int controller, int value,
                                                             std::function<juce::String()> deviceName)
{
    // Reading and clearing in one step lets a single CC through, even if several arrive before the
    // message thread reacts.
    if (!ccLearnArmed().exchange (false))
        return false;
    juce::MessageManager::callAsync (
        [channel, controller, value, deviceName = std::move (deviceName)]
        {
            // The dialog is looked up now and not captured, as it may have closed since. The
            // device name is also fetched here, which keeps that work off the MIDI thread.
            if (auto* dialog = controllerLinkDialogInstance())
                dialog->offerLearnCc (channel, controller, value, deviceName ? deviceName() : juce::String());
        });
    return true;
}

void ControllerLinkDialogMockup::feedPreviewFromMidiThread (int controller, int value)
{
    // Avoids posting a message for each CC while no dialog is open. The flag may be out of date by
    // the time the message runs, so the pointer is tested again there.
    if (!dialogRegistered().load())
        return;
    juce::MessageManager::callAsync (
        [controller, value]
        {
            if (auto* dialog = controllerLinkDialogInstance())
                dialog->feedPreviewCC (controller, value);
        });
}

// Captures a key combination while a shortcut link is learning. Returning false in other cases
// lets the key travel on to its usual handlers.
bool ControllerLinkDialogMockup::keyPressed (const juce::KeyPress& key)
{
    if (!isLearning() || currentType() != Link::keyboardShortcut)
        return false;
    const auto text = key.getTextDescription();
    if (text.isEmpty())
        return false;
    // The text is set without a change message, so the commit has to be made explicitly.
    shortcutEditor.setText (text, false);
    commitEditorsToLink();
    setLearning (false);
    statusLabel.setText ("Captured shortcut: " + text, juce::dontSendNotification);
    return true;
}

// updateContent can change the selection when the row count differs. The flag keeps that from
// committing or loading a link while indices are shifting.
void ControllerLinkDialogMockup::refreshList()
{
    rebuildingList = true;
    list.updateContent();
    rebuildingList = false;
}

// Appends a link with default settings, named after its position: the third becomes "Controller
// Link 3".
void ControllerLinkDialogMockup::addLink()
{
    Link link;
    link.name = "Controller Link " + juce::String ((int)links.size() + 1);
    links.push_back (link);
    refreshList();
    // Selected with rebuildingList down on purpose, so the callback commits the previous link and
    // then loads the new one.
    list.selectRow ((int)links.size() - 1);
}

// Does not commit first: the editors belong to the link that goes, and after the erase their
// content would land in its neighbour.
void ControllerLinkDialogMockup::removeSelectedLink()
{
    if (selectedIndex < 0 || selectedIndex >= (int)links.size())
        return;
    // Remembered because refreshList may move selectedIndex through the selection callback.
    const int removed = selectedIndex;
    links.erase (links.begin() + removed);
    refreshList();
    if (links.empty())
    {
        // With -1, later commits return early until a link is added.
        selectedIndex = -1;
        list.deselectAllRows();
        return;
    }
    // Selects the link that slid into the gap, or the new last one: removing index 2 of three
    // gives min (2, 1) = 1.
    selectedIndex = std::min (removed, (int)links.size() - 1);
    rebuildingList = true;
    list.selectRow (selectedIndex);
    rebuildingList = false;
    // Loaded explicitly, as the selection callback was muted and may not have run at all if the
    // row number stayed the same.
    loadLinkIntoEditors (selectedIndex);
}

// Commits pending edits, ends the window's modal state and delivers the final list.
void ControllerLinkDialogMockup::close()
{
    commitEditorsToLink();
    const auto copy = links;
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
    // Runs even when no link is selected and the commit above has returned early, so a list
    // emptied by removals is delivered too.
    if (applyLinks)
        applyLinks (copy);
}

// The editors still hold the previous link here, so they are committed under the old selectedIndex
// before it changes. Reversing these steps would copy one link's settings over another.
void ControllerLinkDialogMockup::selectedRowsChanged (int row)
{
    const int count = (int)links.size();
    // A row of -1, meaning no selection, becomes 0. With an empty list that index lies outside,
    // which the range checks in commit and load catch.
    const int index = row >= 0 ? std::min (row, count - 1) : 0;
    if (rebuildingList)
    {
        selectedIndex = index;
        return;
    }
    commitEditorsToLink();
    selectedIndex = index;
    loadLinkIntoEditors (selectedIndex);
    repaint();
}

// A row without an entry counts as dark; find is used so that asking does not create one.
bool ControllerLinkDialogMockup::isActivityLampLit (int index) const
{
    const auto it = activityLampState.find (index);
    return it != activityLampState.end() && it->second;
}

// For a sidechain link it refreshes meter, lamp and preview from the source track; for links of
// any type it updates the activity lamps in the list.
void ControllerLinkDialogMockup::timerCallback()
{
    if (currentType() == Link::sidechain)
    {
        const int track = trackBox.getSelectedId() - 2;
        const bool pre = tapBox.getSelectedId() == 2;
        if (track >= 0 && trackLevelsProvider())
        {
            const auto levels = trackLevelsProvider() (track, pre);
            trackMeter.setLevels (levels.level1, levels.level2);
            // The louder of the two levels times the sensitivity, limited to 1: levels 0.2 and 0.3
            // at sensitivity 2 give 0.6, which lights the lamp and sits at 0.6 on the preview's
            // input axis.
            const float h = juce::jlimit (
                0.0f, 1.0f, std::max (levels.level1, levels.level2) * (float)sensitivityEditor.getValue());
            sensitivityLamp.setLit (h >= 0.5f);
            preview.setInput (h);
        }
        else
        {
            // With no track or no provider the displays drop to rest and do not hold the last
            // reading.
            trackMeter.setLevels (0.0f, 0.0f);
            sensitivityLamp.setLit (false);
            preview.hasInput = false;
        }
    }
    const auto now = juce::Time::getMillisecondCounter();
    for (int i = 0; i < (int)links.size(); ++i)
    {
        const auto it = lastCcActivity.find (i);
        // A lamp stays lit for 200 ms after its last CC, several timer ticks, so even a single
        // message is visible.
        const bool lit = it != lastCcActivity.end() && now - it->second < 200;
        // Repaints a row when its lamp changes and not on each tick. A row seen for the first time
        // starts as dark.
        if (activityLampState[i] != lit)
        {
            activityLampState[i] = lit;
            list.repaintRow (i);
        }
    }
}

// Draws the highlight, the activity lamp and the name. Both the list's flag and selectedIndex
// count as selected, so the highlight agrees with the link in the editors.
void ControllerLinkDialogMockup::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int)links.size())
        return;
    const auto& palette = ThemePalette::instance();
    if (selected || row == selectedIndex)
    {
        auto fill = palette.dialog.rowSelected;
        // A theme may leave the selection colour transparent, which would make the selected row
        // look like the others.
        if (fill.isTransparent())
            fill = palette.accent.primary.withBrightness (0.45f).withMultipliedSaturation (1.2f);
        g.fillAll (fill);
    }
    const bool lit = isActivityLampLit (row);
    const float cy = (float)height / 2.0f;
    if (lit)
    {
        g.setColour (juce::Colour (0xff40ff40).withAlpha (0.3f));
        g.fillEllipse (1.0f, cy - 5.0f, 10.0f, 10.0f);
    }
    g.setColour (juce::Colour (lit ? 0xff40ff40 : 0xff1a3010));
    g.fillEllipse (3.0f, cy - 3.0f, 6.0f, 6.0f);
    const bool current = selected || row == selectedIndex;
    g.setColour (current ? palette.dialog.titleText : palette.dialog.subduedText);
    g.setFont (juce::Font (13.0f, current ? juce::Font::bold : juce::Font::plain));
    // The 66 pixels are 16 for the lamp at the left and 50 for the strength bar at the right;
    // longer names end in an ellipsis.
    g.drawText (links[(size_t)row].name, 16, 0, std::max (0, width - 66), height, juce::Justification::centredLeft,
                true);
}

// The list passes ownership of the existing component to this call, which must return it or delete
// it. Returning null for a missing row without deleting would leak it.
juce::Component* ControllerLinkDialogMockup::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row < 0 || row >= (int)links.size())
    {
        delete existing;
        return nullptr;
    }
    auto* rowComponent = dynamic_cast<LinkRowComponent*> (existing);
    // Covers both no component yet, where deleting null does nothing, and one of a different kind.
    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new LinkRowComponent (*this);
    }
    // Needed for reused components too, as they may have served another row or hold an old
    // strength.
    rowComponent->setRow (row, links[(size_t)row].strength);
    return rowComponent;
}

// The row can differ from the selected one, since dragging a bar does not select its row.
void ControllerLinkDialogMockup::setStrength (int row, float value)
{
    if (row < 0 || row >= (int)links.size())
        return;
    links[(size_t)row].strength = value;
    // Rewrites the selected link from the editors and, as the whole list is passed on, applies the
    // new strength of whichever row changed.
    commitEditorsToLink();
}

// The two panels were measured by the last resized call.
void ControllerLinkDialogMockup::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.dialog.background);
    for (const auto& panel : {leftPanel, rightPanel})
    {
        g.setColour (palette.dialog.inputBg);
        g.fillRoundedRectangle (panel.toFloat(), 6.0f);
        g.setColour (palette.combo.outline);
        g.drawRoundedRectangle (panel.toFloat(), 6.0f, 1.0f);
    }
}

// Cuts the window into header, button row, list panel and editor panel, then stacks a row for each
// visible editor group. Hidden groups take no space, so visibility must be settled before this
// runs.
void ControllerLinkDialogMockup::resized()
{
    constexpr int rowHeight = 22, rowGap = 8, labelWidth = 90;
    auto area = getLocalBounds().reduced (16);
    auto header = area.removeFromTop (52);
    title.setBounds (header.removeFromTop (24));
    subtitle.setBounds (header);
    area.removeFromTop (12);
    // Hands back what is left of the area once the Close button has its row.
    area = Virodad::ThemedDialog::layoutButtonRow (area, closeButton);

    auto column = area.removeFromLeft (220);
    leftPanel = column.withWidth (std::min (216, column.getWidth()));
    area.removeFromLeft (8);
    rightPanel = area;

    auto left = leftPanel.reduced (8);
    // The 30 pixels left below the list are a gap of 8 and a button row of 22.
    list.setBounds (left.removeFromTop (std::max (0, left.getHeight() - 30)));
    left.removeFromTop (std::min (8, left.getHeight()));
    auto buttons = left.removeFromTop (22);
    addButton.setBounds (buttons.removeFromLeft (90));
    buttons.removeFromLeft (8);
    removeButton.setBounds (buttons.removeFromLeft (78));

    // One row: its label in the label column, the rest for its editors.
    auto right = rightPanel.reduced (10);
    bool firstRow = true;
    // Takes the next row from what remains of the right panel and returns the part beside the
    // label. Each call moves the following rows down by 30, the height of 22 plus the gap of 8,
    // except that the first has no gap. The order of the calls is therefore the order on screen.
    const auto row = [&] (juce::Label& label)
    {
        if (!firstRow)
            right.removeFromTop (rowGap);
        firstRow = false;
        auto r = right.removeFromTop (rowHeight);
        label.setBounds (r.removeFromLeft (labelWidth));
        return r;
    };
    // Takes its width off the given rectangle, so repeated calls place editors from left to right;
    // alone works on a copy, for rows with one editor.
    const auto upTo = [] (juce::Rectangle<int>& r, int width)
    { return r.removeFromLeft (std::min (width, r.getWidth())); };
    const auto alone = [] (juce::Rectangle<int> r, int width) { return r.withWidth (std::min (width, r.getWidth())); };

    nameEditor.setBounds (alone (row (nameLabel), 330));
    {
        auto r = row (typeLabel);
        typeBox.setBounds (upTo (r, 220));
        r.removeFromLeft (12);
        if (learnButton.isVisible())
            learnButton.setBounds (upTo (r, 120));
    }
    if (inputBox.isVisible())
    {
        // The channel shares this row, so its label is placed by hand and not by the row helper.
        // Source track with tap point and attack with release do the same.
        auto r = row (inputLabel);
        inputBox.setBounds (upTo (r, 170));
        r.removeFromLeft (12);
        channelLabel.setBounds (upTo (r, 60));
        channelBox.setBounds (upTo (r, 80));
    }
    if (ccEditor.isVisible())
        ccEditor.setBounds (alone (row (ccLabel), 150));
    if (shortcutEditor.isVisible())
        shortcutEditor.setBounds (alone (row (shortcutLabel), 220));
    if (trackBox.isVisible())
    {
        auto r = row (trackLabel);
        trackBox.setBounds (upTo (r, 200));
        r.removeFromLeft (4);
        const auto meter = upTo (r, 14);
        // Trimming 4 and moving down 2 centres an 18 pixel meter in the 22 pixel row; the lamp
        // below is centred the same way at 14.
        trackMeter.setBounds (meter.withTrimmedBottom (4).translated (0, 2));
        r.removeFromLeft (8);
        tapLabel.setBounds (upTo (r, 70));
        tapBox.setBounds (upTo (r, 130));
    }
    if (sensitivityEditor.isVisible())
    {
        auto r = row (sensitivityLabel);
        sensitivityEditor.setBounds (upTo (r, 120));
        r.removeFromLeft (6);
        const auto lamp = upTo (r, 14);
        sensitivityLamp.setBounds (lamp.withTrimmedBottom (8).translated (0, 4));
    }
    if (attackEditor.isVisible())
    {
        auto r = row (attackLabel);
        attackEditor.setBounds (upTo (r, 120));
        r.removeFromLeft (12);
        releaseLabel.setBounds (upTo (r, 90));
        releaseEditor.setBounds (upTo (r, 120));
    }
    formulaBox.setBounds (alone (row (formulaLabel), 330));
    if (takeoverBox.isVisible())
        takeoverBox.setBounds (alone (row (takeoverLabel), 200));
    if (outMinEditor.isVisible())
    {
        auto r = row (rangeLabel);
        outMinEditor.setBounds (upTo (r, 120));
        r.removeFromLeft (4);
        outMaxEditor.setBounds (upTo (r, 120));
    }
    if (stepEditor.isVisible())
    {
        auto r = row (stepLabel);
        stepEditor.setBounds (upTo (r, 120));
        r.removeFromLeft (6);
        percentButton.setBounds (upTo (r, 30));
    }
    // The preview block follows directly after the last visible row, so it moves up when a type
    // needs fewer rows. It takes 190 pixels in all: 12 + 18 + 130 + 8 + 22.
    right.removeFromTop (12);
    previewLabel.setBounds (right.removeFromTop (18));
    preview.setBounds (right.removeFromTop (130));
    right.removeFromTop (8);
    statusLabel.setBounds (right.removeFromTop (22));
}
} // namespace MappedControlHelpers

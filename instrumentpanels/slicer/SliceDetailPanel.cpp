/*
 * Edits one slice of a SlicerEngine in place. The control callbacks write straight to the engine
 * and then call onSliceEdited, while refreshFromEngine() copies values back without notifying the
 * sliders. Both directions go through editable(), which is null until the owner has set engine and
 * a non-negative sliceIndex, so set those before asking for a refresh. updateZoomedWaveform() cuts
 * the slice's stretch out of the engine's overview and hands it to the nested waveform component,
 * which paints from that copy and needs no engine.
 */
#include "instrumentpanels/slicer/SliceDetailPanel.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"

SliceDetailPanel::SliceDetailPanel()
{
    title.setFont (juce::Font (10.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.7f));
    title.setJustificationType (juce::Justification::centredLeft);
    closeButton.setLookAndFeel (&buttonLook);
    closeButton.onClick = [this] {
        if (editable() != nullptr && onCloseRequested)
            onCloseRequested();
    };
    const auto& palette = ThemePalette::instance();
    // Gain is a linear factor from 0 to 2 with 1 as unity; pitch runs 12 either way around 0. An
    // interval of 0.0 leaves both knobs continuous.
    const std::pair<juce::Slider*, std::pair<double, double>> knobs[] = {{&gain, {0.0, 2.0}}, {&pitch, {-12.0, 12.0}}};
    for (const auto& [knob, range] : knobs)
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setRange (range.first, range.second, 0.0);
        knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff8844));
        knob->setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
        knob->setRepaintsOnMouseActivity (true);
    }
    gain.setValue (1.0, juce::dontSendNotification);
    gain.setDoubleClickReturnValue (true, 1.0);
    gain.setTooltip ("Level of this slice.");
    pitch.setValue (0.0, juce::dontSendNotification);
    pitch.setDoubleClickReturnValue (true, 0.0);
    // The slice count is tested again on each change, because slices can disappear while the panel
    // still holds the old index.
    gain.onValueChange = [this] {
        auto* e = editable();
        if (e == nullptr || sliceIndex >= e->getSliceCount())
            return;
        {
            // The guard covers just the write. It is released before onSliceEdited runs, so the
            // listener is not called with the engine's lock held.
            const juce::SpinLock::ScopedLockType guard (e->sliceLock);
            e->sliceGain[sliceIndex] = (float) gain.getValue();
        }
        if (onSliceEdited)
            onSliceEdited();
    };
    pitch.onValueChange = [this] {
        auto* e = editable();
        if (e == nullptr || sliceIndex >= e->getSliceCount())
            return;
        {
            const juce::SpinLock::ScopedLockType guard (e->sliceLock);
            e->slicePitch[sliceIndex] = (float) pitch.getValue();
        }
        if (onSliceEdited)
            onSliceEdited();
    };
    MappedControlHelpers::styleLabel (gainCaption, "Gain", juce::Colours::transparentBlack, 9.0f, false);
    MappedControlHelpers::styleLabel (pitchCaption, "Pitch", juce::Colours::transparentBlack, 9.0f, false);
    reverse.setTooltip ("Play this slice backwards.");
    reverse.setColour (juce::ToggleButton::textColourId, juce::Colours::white.withAlpha (0.6f));
    reverse.setColour (juce::ToggleButton::tickColourId, findColour (juce::ToggleButton::tickColourId));
    reverse.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff555566));
    // The engine offers a toggle, not a setter, so the button's state is compared with the stored
    // flag first. Button on and stored off toggles; button on and stored on does nothing, which
    // keeps a repeated click event from flipping the slice back.
    reverse.onClick = [this] {
        auto* e = editable();
        if (e == nullptr || updating)
            return;
        const bool stored = sliceIndex < e->getSliceCount() && e->isSliceReversed (sliceIndex);
        if (stored == reverse.getToggleState())
            return;
        e->toggleSliceReversed (sliceIndex);
        if (onSliceEdited)
            onSliceEdited();
    };
    reset.setLookAndFeel (&buttonLook);
    reset.setTooltip ("Reset this slice's settings back to their defaults.");
    reset.onClick = [this] {
        auto* e = editable();
        if (e == nullptr || sliceIndex >= e->getSliceCount())
            return;
        {
            // Gain and pitch go back to 1 and 0 under one lock, so a reader that takes the lock
            // sees both reset together.
            const juce::SpinLock::ScopedLockType guard (e->sliceLock);
            e->sliceGain[sliceIndex] = 1.0f;
            e->slicePitch[sliceIndex] = 0.0f;
        }
        // The toggle is called only when the slice is reversed, since toggling a forward slice
        // would turn it round. It sits outside the guarded block because juce::SpinLock is not
        // re-entrant.
        if (e->isSliceReversed (sliceIndex))
            e->toggleSliceReversed (sliceIndex);
        // The knobs and the checkbox still show the old values at this point; they are reloaded
        // before the listener hears of the edit.
        refreshFromEngine();
        if (onSliceEdited)
            onSliceEdited();
    };
    for (juce::Component* c : std::initializer_list<juce::Component*> {&title, &closeButton, &zoomed, &gain, &pitch, &gainCaption,
                                                                       &pitchCaption, &reverse, &reset})
        addAndMakeVisible (*c);
}

// buttonLook is declared after both buttons and so is destroyed before them. The buttons have to
// let go of it here, or they would still point to a dead LookAndFeel.
SliceDetailPanel::~SliceDetailPanel()
{
    closeButton.setLookAndFeel (nullptr);
    reset.setLookAndFeel (nullptr);
}

// The gate for engine access: null when the engine is gone or no slice is chosen (sliceIndex -1).
// It does not check the upper end, so callers compare sliceIndex with getSliceCount() themselves.
SlicerEngine* SliceDetailPanel::editable() const
{
    auto* e = engine.get();
    return e != nullptr && sliceIndex >= 0 ? e : nullptr;
}

void SliceDetailPanel::refreshFromEngine()
{
    auto* e = editable();
    if (e == nullptr)
        return;
    // While set, reverse.onClick returns at once. The sliders need no such test, as they are set
    // with dontSendNotification.
    updating = true;
    const bool inRange = sliceIndex < e->getSliceCount();
    // An index past the last slice shows the defaults: gain 1, pitch 0, not reversed.
    gain.setValue (inRange ? e->sliceGain[sliceIndex] : 1.0, juce::dontSendNotification);
    pitch.setValue (inRange ? e->slicePitch[sliceIndex] : 0.0, juce::dontSendNotification);
    reverse.setToggleState (inRange && e->isSliceReversed (sliceIndex), juce::dontSendNotification);
    updating = false;
}

// Copies the overview under the lock, then picks the slice's bins from the copy. On any early
// return the previous picture stays.
void SliceDetailPanel::updateZoomedWaveform()
{
    auto* e = editable();
    if (e == nullptr)
        return;
    std::vector<float> minimum, maximum;
    {
        // Only tries the lock, so the message thread does not spin while another thread holds it.
        const juce::SpinLock::ScopedTryLockType guard (e->sliceLock);
        if (!guard.isLocked() || !e->hasSample())
            return;
        minimum.assign (e->getOverviewMinimum(), e->getOverviewMinimum() + 1024);
        maximum.assign (e->getOverviewMaximum(), e->getOverviewMaximum() + 1024);
    }
    const auto markers = e->getNormalisedMarkers();
    // Slice i lies between markers i and i + 1, so n markers bound n - 1 slices. The cast to int
    // matters for an empty list: 0 - 1 must give -1, not a huge unsigned number.
    if (sliceIndex >= (int) markers.size() - 1)
        return;
    // Markers 0.25 and 0.5 give bins 256 up to, but not including, 512. The limits keep at least
    // one bin: if both markers are 1.0, from is 1023 and to is 1024.
    const int from = juce::jlimit (0, 1023, (int) (1024.0f * markers[(size_t) sliceIndex]));
    const int to = juce::jlimit (from + 1, 1024, (int) (1024.0f * markers[(size_t) sliceIndex + 1]));
    zoomed.minimum.assign (minimum.begin() + from, minimum.begin() + to);
    zoomed.maximum.assign (maximum.begin() + from, maximum.begin() + to);
    zoomed.colour = accentColour;
    zoomed.repaint();
}

void SliceDetailPanel::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff1e1e28));
    g.fillRoundedRectangle (b, 3.0f);
    g.setColour (juce::Colour (0xff2a2a35));
    g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);
}

void SliceDetailPanel::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (juce::jmin (16, area.getHeight()));
    closeButton.setBounds (top.removeFromRight (juce::jmin (20, top.getWidth())));
    title.setBounds (top);
    area.removeFromTop (juce::jmin (2, area.getHeight()));
    // The waveform takes 55 percent of the width and the controls the rest. In height, the owner's
    // usual 86 pixels leave 68 under the title and its gap, enough for the 41 + 4 + 20 used by the
    // knobs and the button row.
    zoomed.setBounds (area.removeFromLeft (area.getWidth() * 55 / 100));
    area.removeFromLeft (juce::jmin (8, area.getWidth()));
    auto cells = area.removeFromTop (juce::jmin (41, area.getHeight()));
    const auto gainCell = cells.removeFromLeft (juce::jmin (38, cells.getWidth()));
    cells.removeFromLeft (juce::jmin (4, cells.getWidth()));
    const auto pitchCell = cells.removeFromLeft (juce::jmin (38, cells.getWidth()));
    MappedControlHelpers::layoutLabelledControlCentred (gainCell, gain, gainCaption, 30, 11, 0);
    MappedControlHelpers::layoutLabelledControlCentred (pitchCell, pitch, pitchCaption, 30, 11, 0);
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    auto row = area.removeFromTop (juce::jmin (20, area.getHeight()));
    reverse.setBounds (row.removeFromLeft (juce::jmin (55, row.getWidth())));
    row.removeFromLeft (juce::jmin (4, row.getWidth()));
    reset.setBounds (row.removeFromLeft (juce::jmin (50, row.getWidth())));
}

// Draws the slice as one closed shape: along the maxima from left to right, then back along the
// minima. With no data only the panel background appears. minimum must be as long as maximum,
// because both are indexed by the length of maximum.
void SliceDetailPanel::ZoomedSliceWaveform::paintContent (juce::Graphics& g)
{
    const auto a = getLocalBounds().toFloat().reduced (1.0f);
    Virodad::fillThemedPanel (g, a, 3.0f);
    const int n = (int) maximum.size();
    if (n == 0)
        return;
    // A peak of 1 reaches 45 percent of the height from the centre, which leaves a 5 percent
    // margin above and below.
    const float centre = a.getY() + a.getHeight() * 0.5f, scale = a.getHeight() * 0.45f;
    const int w = juce::jmax (1, (int) a.getWidth());
    juce::Path outline;
    for (int i = 0; i < w; ++i)
    {
        // Maps a pixel column to a bin. With 256 bins over 128 pixels, column 64 reads bin 128;
        // with fewer bins than pixels, neighbouring columns share one.
        const int index = juce::jlimit (0, n - 1, n * i / w);
        const juce::Point<float> p (a.getX() + (float) i, centre - scale * maximum[(size_t) index]);
        if (i == 0)
            outline.startNewSubPath (p);
        else
            outline.lineTo (p);
    }
    // Uses the same column-to-bin mapping as the upper edge, so both edges of a column come from
    // the same bin.
    for (int i = w - 1; i >= 0; --i)
        outline.lineTo (a.getX() + (float) i, centre - scale * minimum[(size_t) juce::jlimit (0, n - 1, n * i / w)]);
    outline.closeSubPath();
    g.setColour (colour.withAlpha (0.22f));
    g.fillPath (outline);
    g.setColour (colour.withAlpha (0.7f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (a.getX(), centre, a.getWidth(), 1.0f);
}

/*
 * Paints a row's header from a state snapshot and turns presses into callbacks. A press does not
 * change the snapshot: it reports the wanted value, and the picture changes when the owner sends a
 * new state through setState(). Painting and hit testing take the button places from the same
 * three bounds methods, so a button moved there moves in both.
 */
#include "arrangement/view/TrackRowHeader.h"

#include "theme/ThemePalette.h"

namespace
{
// The master flag wins over the kind, and a kind outside 1..3 reads as an instrument.
const char* kindLabel (int kind, bool master)
{
    if (master)
        return "MST";
    switch (kind)
    {
        case 1: return "AUD";
        case 2: return "DRM";
        case 3: return "BUS";
        default: return "INS";
    }
}
} // namespace

TrackRowHeader::TrackRowHeader (int index, bool master) : trackIndex (index), isMaster (master)
{
    // JUCE doesn't paint the parent behind an opaque component, so paint() has to fill the whole
    // bounds.
    setOpaque (true);
}

void TrackRowHeader::setState (const State& s)
{
    // An equal state costs no repaint, so the owner may send it again freely.
    if (s == state)
        return;
    state = s;
    repaint();
}

juce::Rectangle<int> TrackRowHeader::collapseButtonBounds() const
{
    return {12, 4, 12, 12};
}

juce::Rectangle<int> TrackRowHeader::muteButtonBounds() const
{
    // Measured from the right edge: at width 200 mute covers x 152..172 and solo 174..194, which
    // leaves a 2 px gap.
    return {getWidth() - 48, 3, 20, 14};
}

juce::Rectangle<int> TrackRowHeader::soloButtonBounds() const
{
    return {getWidth() - 26, 3, 20, 14};
}

void TrackRowHeader::paint (juce::Graphics& g)
{
    const auto& theme = ThemePalette::instance();
    const auto& tracks = theme.app.tracks;
    auto background = state.selected ? tracks.laneBgSelected.brighter (0.15f) : tracks.laneBgEven.brighter (0.08f);
    g.fillAll (background);
    g.setColour (state.dimmed ? state.colour.withSaturation (0.0f) : state.colour);
    g.fillRect (0, 0, 8, getHeight());

    const auto text = state.dimmed ? theme.text.muted : theme.text.label;
    const auto arrow = collapseButtonBounds().toFloat();
    juce::Path p;
    // The arrow points right when collapsed and down when open.
    if (state.collapsed)
        p.addTriangle (arrow.getX() + 3, arrow.getY() + 2, arrow.getRight() - 2, arrow.getCentreY(), arrow.getX() + 3, arrow.getBottom() - 2);
    else
        p.addTriangle (arrow.getX() + 2, arrow.getY() + 3, arrow.getRight() - 2, arrow.getY() + 3, arrow.getCentreX(), arrow.getBottom() - 2);
    g.setColour (text);
    g.fillPath (p);

    g.setFont (juce::Font (13.0f, juce::Font::bold));
    // Ends the name 4 px before the mute button. Below width 80 nothing is left, and the text
    // width is held at 0.
    const int nameRight = getWidth() - 52;
    g.drawText (state.name, 28, 2, juce::jmax (0, nameRight - 28), 16, juce::Justification::centredLeft, true);
    // The kind text spans y 20..34, so a row under 36 px leaves it out.
    if (! state.collapsed && getHeight() >= 36)
    {
        g.setFont (10.0f);
        g.setColour (theme.text.muted);
        g.drawText (kindLabel (state.kind, isMaster), 28, 20, 40, 14, juce::Justification::centredLeft, false);
    }

    const auto button = [&] (juce::Rectangle<int> r, const char* label, bool on, juce::Colour onColour)
    {
        g.setColour (on ? onColour : theme.button.backgroundIdle.brighter (0.1f));
        g.fillRoundedRectangle (r.toFloat(), 3.0f);
        g.setColour (on ? juce::Colours::black : text);
        g.setFont (10.0f);
        g.drawText (label, r, juce::Justification::centred, false);
    };
    if (! isMaster)
        button (soloButtonBounds(), "S", state.solo, theme.accent.tertiary);
    button (muteButtonBounds(), "M", state.mute, juce::Colour (0xffd9a23b));

    g.setColour (theme.app.splitter.background.darker (0.65f));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    if (state.selected)
    {
        g.setColour (tracks.selectionBorder);
        g.drawRect (getLocalBounds(), 1);
    }
}

void TrackRowHeader::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The master paints no solo button, so a press at that place falls through to the selection.
    if (! isMaster && soloButtonBounds().contains (p))
    {
        if (onSoloChanged)
            onSoloChanged (trackIndex, ! state.solo);
        // A press on a button ends here even without a callback, so it doesn't also select the
        // row.
        return;
    }
    if (muteButtonBounds().contains (p))
    {
        if (onMuteChanged)
            onMuteChanged (trackIndex, ! state.mute);
        return;
    }
    // Grown by 3 px a side, the 12 px arrow takes presses in 18 x 18 px: x 9..27, y 1..19.
    if (collapseButtonBounds().expanded (3).contains (p))
    {
        if (onCollapseChanged)
            onCollapseChanged (trackIndex, ! state.collapsed);
        return;
    }
    if (onSelect)
        onSelect (trackIndex, e.mods);
}

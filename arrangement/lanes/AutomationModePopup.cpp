/*
 * Builds one button per entry of modeTexts and keeps the choice as a selected flag on each row. A
 * click runs through the row's onClick into choose, which moves the flag, repaints, calls
 * onModeChosen and then dismisses the enclosing call-out box. The mode number is the shared key:
 * it indexes the texts, is stored in the row and picks the shape in drawModeIcon.
 */
#include "arrangement/lanes/AutomationModePopup.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
namespace
{
const ThemePalette& palette() { return ThemePalette::instance(); }

struct ModeText
{
    const char* title;
    const char* description;
};

// The index is the mode number handed to onModeChosen, so the order must stay in step with the
// mode tests in drawModeIcon.
constexpr ModeText modeTexts[] = {
    {"Read / Off", "Play automation; don't record knob moves."},
    {"Touch", "Write while held, then return to the lane."},
    {"Latch", "Write from first touch until stop."},
    {"Write", "Overwrite the whole pass from play start."},
};
} // namespace

AutomationModePopup::AutomationModePopup (int currentMode)
{
    header.setText ("Automation mode", juce::dontSendNotification);
    header.setColour (juce::Label::textColourId, palette().text.label);
    header.setFont (juce::Font (12.0f));
    header.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (header);
    for (int mode = 0; mode < (int) std::size (modeTexts); ++mode)
    {
        auto* row = rows.add (new ModeRow (mode, modeTexts[mode].title, modeTexts[mode].description));
        // A currentMode outside 0..3 matches no row, so nothing is marked.
        row->selected = mode == currentMode;
        row->onClick = [this, mode] { choose (mode); };
        addAndMakeVisible (row);
    }
    setSize (360, 222);
}

void AutomationModePopup::choose (int mode)
{
    for (auto* row : rows)
        row->selected = row->mode == mode;
    // selected is a plain field, so changing it draws nothing by itself.
    repaint();
    // The box deletes this popup: the callback runs first, on a copy.
    auto box = juce::Component::SafePointer<juce::CallOutBox> (findParentComponentOfClass<juce::CallOutBox>());
    if (auto callback = onModeChosen)
        callback (mode);
    // The safe pointer turns null if the callback has already destroyed the box, and is null from
    // the start when the popup sits in no call-out.
    if (box != nullptr)
        box->dismiss();
}

void AutomationModePopup::resized()
{
    auto area = getLocalBounds();
    area = area.getWidth() > 16 ? area.reduced (8, 0) : area.withWidth (0);
    // Takes at most what is left, so a short popup squeezes its last rows to zero height. At 222
    // high, 10 + 18 + 6 and four times 42 + 4 use 218.
    const auto take = [&area] (int wanted) { return area.removeFromTop (std::min (area.getHeight(), wanted)); };
    take (10);
    header.setBounds (take (18));
    take (6);
    for (auto* row : rows)
    {
        row->setBounds (take (42));
        take (4);
    }
}

AutomationModePopup::ModeRow::ModeRow (int m, const juce::String& t, const juce::String& d)
    : juce::Button (t), mode (m), title (t), description (d)
{
    setTooltip (d);
}

void AutomationModePopup::ModeRow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto accent = p.accent.primary;
    auto r = getLocalBounds().toFloat().reduced (1.0f);
    r.setSize (std::max (0.0f, r.getWidth()), std::max (0.0f, r.getHeight()));
    if (selected)
    {
        g.setColour (accent.withAlpha (0.14f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (accent.withAlpha (0.65f));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }
    else if (down || highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (down ? 0.10f : 0.06f));
        g.fillRoundedRectangle (r, 4.0f);
    }
    const float h = (float) getHeight();
    drawModeIcon (g, mode, {10.0f, h / 2.0f - 10.0f, 46.0f, 20.0f}, p.text.muted, accent);
    // 66 for the icon column on the left plus 8 of margin on the right.
    const int textWidth = std::max (0, getWidth() - 74);
    g.setColour (p.text.bright.withAlpha (selected ? 1.0f : 0.85f));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (title, 66, 5, textWidth, 16, juce::Justification::centredLeft, true);
    g.setColour (p.text.label);
    g.setFont (juce::Font (12.5f));
    g.drawText (description, 66, 21, textWidth, 15, juce::Justification::centredLeft, true);
}

void AutomationModePopup::drawModeIcon (juce::Graphics& g, int mode, juce::Rectangle<float> box, juce::Colour iconColour,
                                        juce::Colour accent)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // For a row's 46 by 20 box, l lies 15.6 from the left, top 4.4 and base 14.4 from the upper
    // edge.
    const float l = x + 0.34f * w, top = y + 0.22f * h, base = y + 0.72f * h;
    g.setColour (iconColour.withAlpha (0.35f));
    g.drawLine (x, base, x + w, base, 1.2f);
    juce::Path path;
    if (mode == 1)
    {
        path.startNewSubPath (l, base);
        path.lineTo (l + 5.0f, top);
        path.lineTo (x + 0.68f * w - 5.0f, top);
        path.lineTo (x + 0.68f * w, base);
    }
    else if (mode == 2)
    {
        path.startNewSubPath (l, base);
        path.lineTo (l + 5.0f, top);
        path.lineTo (x + w, top);
    }
    else if (mode == 3)
    {
        path.startNewSubPath (x, top);
        path.lineTo (x + w, top);
    }
    // Mode 0 adds no segments and so shows the baseline alone.
    if (path.isEmpty())
        return;
    g.setColour (accent);
    g.strokePath (path, juce::PathStrokeType (1.6f));
    // The square marks where the shape leaves the baseline; mode 3 runs straight from the left
    // edge and has no such point.
    if (mode == 1 || mode == 2)
        g.fillRect (l - 2.0f, base - 2.0f, 4.0f, 4.0f);
}
} // namespace Virodad

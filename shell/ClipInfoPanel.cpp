/*
 * Draws one clip's record as a small framed card and lets the user drag or close it. setRecord
 * supplies the data that paint reads, and the mouse handlers share a flag that ties a drag to its
 * press. Closing only hides the panel, so the record is kept.
 */
#include "shell/ClipInfoPanel.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

namespace Virodad
{
namespace
{
constexpr int margin = 12;
constexpr int closeSize = 22;
} // namespace

ClipInfoPanel::ClipInfoPanel()
{
    // 0x00d7 is the multiplication sign, used as the closing cross.
    closeButton.setButtonText (juce::String::charToString (0x00d7));
    closeButton.setTooltip ("Close");
    // Keeps a click on the button from taking the keyboard focus from another component.
    closeButton.setWantsKeyboardFocus (false);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);
    // Setting the size calls resized, which places the close button.
    setSize (defaultWidth, defaultHeight);
}

juce::String ClipInfoPanel::kindText (int kind)
{
    switch (kind)
    {
        case 0: return "MIDI clip";
        case 1: return "Beats pattern";
        case 2: return "Sample clip";
        default: return "Clip";
    }
}

void ClipInfoPanel::setRecord (const Record& r)
{
    const bool same = r.kind == record.kind && r.label == record.label && r.detail == record.detail
                      && r.contentId == record.contentId && r.clipLengthBeats == record.clipLengthBeats;
    // Stored even when the compared fields match, so any other field of the record stays current
    // without a repaint.
    record = r;
    if (! same)
        repaint();
}

void ClipInfoPanel::paint (juce::Graphics& g)
{
    const auto& theme = ThemePalette::instance();
    const auto area = getLocalBounds().toFloat();
    g.setColour (theme.dialog.background);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (WhatsAppChat::attachmentKindColour (record.kind));
    // The half-pixel inset keeps the 1 px outline, drawn centred on its path, inside the
    // component.
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);

    // The rows are cut from the top of this area. At the default height of 150 it is 130 high, and
    // the rows take 18 + 24 + 34 + 18 + 18 = 112.
    auto text = getLocalBounds().reduced (margin, margin - 2);
    auto top = text.removeFromTop (18);
    // Keeps the kind's name clear of the close button: the text ends 34 px from the right edge and
    // the button begins at 28.
    top.removeFromRight (closeSize);
    g.setFont (makeUiFont ({}, 12.0f));
    g.setColour (WhatsAppChat::attachmentKindColour (record.kind));
    g.drawText (kindText (record.kind), top, juce::Justification::centredLeft, true);

    g.setColour (theme.dialog.titleText);
    g.setFont (makeUiFont ({}, 16.0f, juce::Font::bold));
    g.drawText (record.label, text.removeFromTop (24), juce::Justification::centredLeft, true);

    g.setFont (makeUiFont ({}, 13.0f));
    // At most two lines, and the scale of 1.0 forbids squeezing the letters to fit.
    g.drawFittedText (record.detail, text.removeFromTop (34), juce::Justification::topLeft, 2, 1.0f);

    g.setColour (theme.dialog.subduedText);
    g.setFont (makeUiFont ({}, 12.0f));
    const auto row = text.removeFromTop (18);
    g.drawText ("Length: " + juce::String (record.clipLengthBeats, 2) + " beats", row, juce::Justification::centredLeft,
                true);
    g.drawText ("Content id " + juce::String (record.contentId), text.removeFromTop (18),
                juce::Justification::centredLeft, true);
}

void ClipInfoPanel::resized()
{
    closeButton.setBounds (getWidth() - closeSize - 6, 6, closeSize, closeSize);
}

void ClipInfoPanel::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    dragger.startDraggingComponent (this, e);
}

void ClipInfoPanel::mouseDrag (const juce::MouseEvent& e)
{
    // No constrainer is passed, so the drag itself sets no limits on the position.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void ClipInfoPanel::mouseUp (const juce::MouseEvent&)
{
    // Reads and clears the flag in one step, so onMoved runs at most once for each press.
    if (! std::exchange (dragging, false))
        return;
    if (onMoved)
        onMoved();
}
} // namespace Virodad

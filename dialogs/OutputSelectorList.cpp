/*
 * Shows the options as rows in a scrolled content component that reads the owner's vector directly
 * when painting. A click goes from the content to toggleRowAt(), which flips the option, calls
 * onChange and repaints. The content's height follows the number of options, so it is set again
 * whenever they are replaced.
 */
#include "dialogs/OutputSelectorList.h"

#include "theme/ThemePalette.h"

OutputSelectorList::OutputSelectorList()
{
    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
}

void OutputSelectorList::setOptions (std::vector<Option> newOptions)
{
    options = std::move (newOptions);
    updateContentSize();
    // With an unchanged row count the size stays the same and triggers no repaint, so it is asked
    // for here.
    content.repaint();
}

void OutputSelectorList::updateContentSize()
{
    // Before the first layout the viewport has no width, so 200 stands in until resized() runs.
    const int width = viewport.getMaximumVisibleWidth() > 0 ? viewport.getMaximumVisibleWidth() : 200;
    content.setSize (width, juce::jmax (rowHeight, rowHeight * (int) options.size()));
}

bool OutputSelectorList::toggleRowAt (int contentY)
{
    const int row = contentY / rowHeight;
    // At 22 px a row, y 45 gives row 2. Division rounds -5 to row 0, hence the separate test for
    // negatives.
    if (contentY < 0 || row >= (int) options.size())
        return false;
    options[(size_t) row].selected = !options[(size_t) row].selected;
    if (onChange)
        onChange();
    content.repaint();
    return true;
}

void OutputSelectorList::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::instance().combo.outline);
    g.drawRect (getLocalBounds(), 1);
}

void OutputSelectorList::resized()
{
    // The 1 px inset keeps the viewport from covering the outline.
    viewport.setBounds (getLocalBounds().reduced (1));
    updateContentSize();
}

void OutputSelectorList::ContentComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    const auto accent = ThemePalette::instance().accent.primary;
    g.setFont (11.0f);
    for (int i = 0; i < (int) list.options.size(); ++i)
    {
        const int top = rowHeight * i;
        const auto& option = list.options[(size_t) i];
        if (i % 2 == 1)
        {
            g.setColour (juce::Colour (0xff161618));
            g.fillRect (0, top, getWidth(), rowHeight);
        }
        g.setColour (juce::Colour (0xff242428));
        g.fillRect (6, top + 5, 12, 12);
        g.setColour (juce::Colour (0xff3a3a3e));
        g.drawRect (6, top + 5, 12, 12, 1);
        if (option.selected)
        {
            g.setColour (accent);
            g.fillRect (8, top + 7, 8, 8);
        }
        g.setColour (juce::Colour (option.selected ? 0xffd2d2d2 : 0xff717171));
        g.drawText (option.label, 24, top, getWidth() - 28, rowHeight, juce::Justification::centredLeft, true);
    }
}

void OutputSelectorList::ContentComp::mouseDown (const juce::MouseEvent& e)
{
    // e.y is relative to the content, so the scroll offset is already included.
    list.toggleRowAt (e.y);
}

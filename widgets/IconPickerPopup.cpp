/*
 * Shows the PNG files of a folder as a scrolling grid of buttons and reports the name of the one
 * pressed. loadIcons() adds a button per readable image and then lays the popup out; resized()
 * sizes the grid from the button count, and the grid places its buttons in rows. A press goes
 * through the button's onClick to onIconChosen, and then the surrounding call-out box is
 * dismissed.
 */
#include "widgets/IconPickerPopup.h"

#include "theme/ThemePalette.h"

#include <cstdio>

IconPickerPopup::IconButton::IconButton (juce::String name, juce::Image img)
    : iconName (std::move (name)), image (std::move (img))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void IconPickerPopup::IconButton::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (hovered ? palette.accent.primary : palette.app.colorPicker.buttonBg);
    g.fillRoundedRectangle (bounds, 4.0f);
    if (hovered)
    {
        g.setColour (palette.accent.secondaryLight);
        g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);
    }
    if (!image.isValid())
        return;
    const float s = (float)std::min (getWidth(), getHeight()) * 0.7f;
    const juce::Rectangle<float> square (((float)getWidth() - s) / 2.0f, ((float)getHeight() - s) / 2.0f, s, s);
    if (hovered)
    {
        // The hovered icon is drawn twice: a larger, fainter copy below, then the normal one.
        // Opacity must go back to 1 in between, since it applies to images as well.
        g.setOpacity (0.8f);
        g.drawImage (image, square.expanded (2.0f), juce::RectanglePlacement::centred);
    }
    g.setOpacity (1.0f);
    g.drawImage (image, square, juce::RectanglePlacement::centred);
}

void IconPickerPopup::IconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void IconPickerPopup::IconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void IconPickerPopup::IconButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void IconPickerPopup::IconGrid::resized()
{
    const int columns = columnsFor (getWidth());
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // With six columns, button 7 lands in column 1 of row 1, at x = 60 and y = 54.
        const int column = (int)i % columns, row = (int)i / columns;
        buttons[i]->setBounds (6 + column * pitch, row * pitch, buttonSize, buttonSize);
    }
}

IconPickerPopup::IconPickerPopup (juce::File folder) : iconsFolder (std::move (folder))
{
    // The grid is a member, so the viewport must not delete it: hence the false.
    viewport.setViewedComponent (&grid, false);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);
}

void IconPickerPopup::loadIcons()
{
    const auto dir = iconsFolder.getChildFile ("custom_icons");
    if (!dir.isDirectory())
    {
        std::printf ("[IconPickerPopup] Icons directory not found: %s\n", dir.getFullPathName().toRawUTF8());
        return;
    }
    auto files = dir.findChildFiles (juce::File::findFiles, false, "*.png");
    // The order in which a folder lists its files is not fixed; sorting by path keeps the grid the
    // same each time.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    std::printf ("[IconPickerPopup] Found %d icon files\n", files.size());
    for (const auto& file : files)
        if (const auto image = juce::ImageCache::getFromFile (file); image.isValid())
            addIconButton (file.getFileNameWithoutExtension(), image);
    // New children do not change the grid's size, so it is worked out again from the button count.
    resized();
}

void IconPickerPopup::addIconButton (const juce::String& name, const juce::Image& image)
{
    auto button = std::make_unique<IconButton> (name, image);
    button->onClick = [this, name]
    {
        // The popup is still used after this call, so the handler must not delete it.
        if (onIconChosen)
            onIconChosen (name);
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    grid.addAndMakeVisible (*button);
    grid.buttons.push_back (std::move (button));
}

int IconPickerPopup::heightFor (int buttonCount, int userAreaHeight)
{
    // Counts six columns, as fit at popupWidth. The 34 is two margins and the title height less
    // the gap below the last row: 20 icons take 4 rows and 250 pixels. A user area of 300 would
    // limit that to 220, and the grid scrolls.
    const int rows = (buttonCount + 5) / 6;
    const int wanted = rows == 0 ? 40 : rows * pitch + 34;
    const int limit = std::max (88, (userAreaHeight > 0 ? userAreaHeight : 700) - 80);
    return std::max (88, std::min (wanted, limit));
}

void IconPickerPopup::paint (juce::Graphics& g)
{
    // No ground of its own: the call-out box's shows.
    g.setColour (ThemePalette::instance().app.pluginWindow.titleText);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("Select Track Icon", juce::Rectangle<int> (8, 8, getWidth() - 16, 16), juce::Justification::centred,
                true);
}

void IconPickerPopup::resized()
{
    auto content = getLocalBounds().reduced (margin);
    content.setSize (std::max (0, content.getWidth()), std::max (0, content.getHeight()));
    content.removeFromTop (std::min (content.getHeight(), titleHeight));
    viewport.setBounds (content);

    const int count = (int)grid.buttons.size();
    const auto heightAt = [count] (int width)
    {
        const int columns = IconGrid::columnsFor (width);
        const int rows = (count + columns - 1) / columns;
        // The last row needs no gap below it, so 6 is taken off.
        return count == 0 ? 0 : rows * pitch - 6;
    };
    int width = viewport.getWidth();
    // If the rows overflow, the vertical scroll bar takes part of the width. Fewer columns may
    // then fit, so the height is computed anew for the narrower grid.
    if (heightAt (width) > viewport.getHeight())
        width = std::max (pitch, viewport.getWidth() - viewport.getScrollBarThickness());
    grid.setSize (width, heightAt (width));
}

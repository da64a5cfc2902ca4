#include "plugins/ui/PluginListModel.h"

#include "Common/PluginFormatName.h"
#include "plugins/ui/PluginManagerColours.h"

#include <algorithm>

using Virodad::pluginManagerColours;

juce::String pluginTypeLabel (const juce::String& type)
{
    return type == "MidiEffect" ? juce::String ("MIDI FX") : type;
}

juce::String pluginFormatTag (const PluginListModel::PluginInfo& row)
{
    if (const auto format = Virodad::pluginFormatNameForPath (row.path); format.isNotEmpty())
        return format;
    return row.format.isNotEmpty() ? row.format : juce::String ("VST3");
}

PluginListModel::PluginInfo* PluginListModel::visibleRow (int row)
{
    if (row < 0 || row >= (int)visibleRows.size())
        return nullptr;
    const int index = visibleRows[(size_t)row];
    return index >= 0 && index < (int)plugins.size() ? &plugins[(size_t)index] : nullptr;
}

void PluginListModel::applyFilter()
{
    visibleRows.clear();
    const auto f = filterText.toLowerCase();
    for (int i = 0; i < (int)plugins.size(); ++i)
    {
        const auto& p = plugins[(size_t)i];
        const bool passes = f.isEmpty() || p.name.toLowerCase().contains (f)
                         || p.manufacturer.toLowerCase().contains (f) || p.category.toLowerCase().contains (f)
                         || p.path.toLowerCase().contains (f) || p.type.toLowerCase().contains (f)
                         || (p.isBlacklisted && juce::String ("disabled").contains (f));
        if (passes)
            visibleRows.push_back (i);
    }
}

void PluginListModel::sortAndFilter()
{
    const int column = sortColumn;
    auto before = [column] (const PluginInfo& a, const PluginInfo& b) {
        switch (column)
        {
            case 0: return a.isFavourite && !b.isFavourite;
            case 1: return a.name.compareIgnoreCase (b.name) < 0;
            case 2: return a.manufacturer.compareIgnoreCase (b.manufacturer) < 0;
            case 3: return a.category.compareIgnoreCase (b.category) < 0;
            case 4: return a.format.compareIgnoreCase (b.format) < 0;
            case 5: return a.type.compareIgnoreCase (b.type) < 0;
            default: return false;
        }
    };
    if (sortDescending)
        std::stable_sort (plugins.begin(), plugins.end(), [&] (const PluginInfo& a, const PluginInfo& b) { return before (b, a); });
    else
        std::stable_sort (plugins.begin(), plugins.end(), before);
    applyFilter();
}

int PluginListModel::columnAt (int x, int width)
{
    const int nameWidth = nameWidthFor (width);
    if (x < 30)
        return 0;
    if (x < nameWidth + 30)
        return 1;
    if (x < nameWidth + 150)
        return 2;
    if (x < nameWidth + 270)
        return 3;
    if (x < nameWidth + 315)
        return 4;
    if (x < width - 70)
        return -1;
    return 5;
}

void PluginListModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    auto* info = visibleRow (row);
    if (info == nullptr)
        return;
    if (event.mods.isRightButtonDown())
    {
        if (onShowContextMenu)
            onShowContextMenu (*info);
        return;
    }
    if (event.x < 30 && info->canBeStarred() && onToggleStar)
        onToggleStar (*info);
}

void PluginListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    auto* info = visibleRow (row);
    if (info != nullptr && event.x >= 30 && onShowDetails)
        onShowDetails (*info);
}

void drawStarGlyph (juce::Graphics& g, float cx, float cy, float size, bool filled)
{
    juce::Path star;
    star.addStar ({cx, cy}, 5, size * 0.45f, size, 0.0f);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.2f));
}

void drawCategoryText (juce::Graphics& g, const juce::String& text, int x, int width, int height)
{
    if (text.isEmpty())
        return;
    if (!text.containsChar ('|'))
    {
        g.drawText (text, x, 0, width, height, juce::Justification::centredLeft, true);
        return;
    }
    juce::StringArray parts;
    parts.addTokens (text, "|", "");
    parts.trim();
    parts.removeEmptyStrings();
    const auto font = g.getCurrentFont();
    const int separator = (int)std::ceil (font.getStringWidthFloat ("|"));
    int pen = x;
    for (int i = 0; i < parts.size(); ++i)
    {
        if (pen >= x + width)
            break;
        if (i > 0)
        {
            if (x + width < pen + separator + 1)
                break;
            g.drawText ("|", pen + 1, 0, separator, height, juce::Justification::centredLeft, false);
            pen += separator + 2;
        }
        const int partWidth = (int)std::ceil (font.getStringWidthFloat (parts[i]));
        g.drawText (parts[i], pen, 0, std::min (x + width - pen, partWidth + 2), height,
                    juce::Justification::centredLeft, true);
        pen += partWidth;
    }
}

void PluginListModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool selected)
{
    auto* info = visibleRow (rowNumber);
    if (info == nullptr)
        return;
    const auto& row = *info;
    const auto& colours = pluginManagerColours();
    const int nameWidth = nameWidthFor (width);

    if (row.isNew)
    {
        g.fillAll (colours.rowNewPlugin);
        if (selected)
            g.fillAll (colours.accentPrimary.withAlpha (0.25f));
    }
    else if (selected)
        g.fillAll (colours.accentPrimary.withAlpha (0.3f));
    else if (rowNumber % 2 == 1)
        g.fillAll (colours.rowAlternate);

    if (row.canBeStarred())
    {
        g.setColour (row.isFavourite ? colours.accentPrimary.brighter (0.15f) : colours.starInactive);
        drawStarGlyph (g, 15.0f, (float)height / 2.0f, 7.0f, row.isFavourite);
    }

    const auto type = row.effectiveType();
    juce::Colour c = colours.typeDefault;
    if (row.isNew)
        c = colours.newPluginText;
    else if (type == "Instrument")
        c = colours.typeInstrument;
    else if (type == "Effect")
        c = colours.typeEffect;
    else if (type == "MidiEffect")
        c = colours.typeMidiEffect;
    else if (type == "Crashed")
        c = colours.typeCrashed;
    else if (type == "Invalid")
        c = colours.typeInvalid;
    else if (type == "Incompatible")
        c = colours.typeIncompatible;
    if (row.isBlacklisted && !row.isNew)
        c = colours.textMuted;

    g.setFont (13.0f);
    g.setColour (c);
    g.fillEllipse (33.0f, (float)(height - 7) / 2.0f, 7.0f, 7.0f);

    int nameX = 44, nameW = nameWidth - 17;
    if (row.isNew)
    {
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.setColour (colours.newPluginBadgeBg);
        g.fillRoundedRectangle (44.0f, (float)(height - 10) / 2.0f, 24.0f, 10.0f, 2.0f);
        g.setColour (colours.newPluginText);
        g.drawText ("NEW", 44, 0, 24, height, juce::Justification::centred, false);
        g.setFont (13.0f);
        nameX = 70;
        nameW = nameWidth - 43;
    }

    g.setColour (colours.textFormat);
    g.drawText (row.name, nameX, 0, nameW, height, juce::Justification::centredLeft, true);
    g.setColour (colours.textSecondary);
    g.drawText (row.manufacturer, nameWidth + 30, 0, 115, height, juce::Justification::centredLeft, true);
    drawCategoryText (g, row.category, nameWidth + 150, 115, height);

    const auto tag = pluginFormatTag (row);
    const int tagWidth = std::min (Virodad::pluginTypeTagWidth (tag), 40);
    Virodad::drawPluginTypeTag (g, tag, nameWidth + 270 + (40 - tagWidth) / 2, 0, tagWidth, height, selected);

    g.setFont (12.0f);
    g.setColour (c);
    g.drawText (row.isBlacklisted ? juce::String ("Disabled") : pluginTypeLabel (type), width - 70, 0, 65, height,
                juce::Justification::centredRight, true);
}

//==============================================================================
int PluginListHeader::listWidth() const
{
    const int w = list != nullptr ? list->getVisibleRowWidth() : 0;
    return w > 0 ? w : getWidth();
}

void PluginListHeader::mouseDown (const juce::MouseEvent& event)
{
    if (model == nullptr || list == nullptr)
        return;
    const int column = PluginListModel::columnAt (event.x, listWidth());
    if (column >= 0)
    {
        if (column == model->sortColumn)
            model->sortDescending = !model->sortDescending;
        else
        {
            model->sortColumn = column;
            model->sortDescending = false;
        }
        model->sortAndFilter();
    }
    list->updateContent();
    list->repaint();
    repaint();
}

void PluginListHeader::drawColumnHeader (juce::Graphics& g, int x, int width, const juce::String& title, int column,
                                         juce::Justification justification)
{
    const auto& colours = pluginManagerColours();
    const bool active = model != nullptr && column == model->sortColumn;
    g.setColour (colours.headerBorder);
    g.drawVerticalLine (x + width - 1, 2.0f, (float)getHeight() - 2.0f);
    g.setColour (active ? colours.headerTextActive : colours.headerText);
    const bool left = justification.testFlags (juce::Justification::left);
    g.drawText (title, left ? x + 3 : x, 0, active ? width - 12 : width - 5, getHeight(), justification, true);
    if (active)
        g.drawText (model->sortDescending ? "v" : "^", x + width - 14, 0, 12, getHeight(), juce::Justification::centred,
                    false);
}

void PluginListHeader::paint (juce::Graphics& g)
{
    const auto& colours = pluginManagerColours();
    g.fillAll (colours.headerBackground);
    if (model == nullptr)
        return;
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    const int w = listWidth();
    const int nameWidth = PluginListModel::nameWidthFor (w);

    drawColumnHeader (g, 0, 30, {}, 0, juce::Justification::centred);
    const bool starSorted = model->sortColumn == 0;
    g.setColour (starSorted ? colours.headerTextActive : colours.headerText);
    drawStarGlyph (g, starSorted ? 8.0f : 15.0f, (float)getHeight() / 2.0f, 5.5f, true);

    drawColumnHeader (g, 30, nameWidth, "Name", 1, juce::Justification::centredLeft);
    drawColumnHeader (g, nameWidth + 30, 120, "Vendor", 2, juce::Justification::centredLeft);
    drawColumnHeader (g, nameWidth + 150, 120, "Category", 3, juce::Justification::centredLeft);
    drawColumnHeader (g, nameWidth + 270, 45, "Fmt", 4, juce::Justification::centred);
    drawColumnHeader (g, w - 70, 70, "Type", 5, juce::Justification::centredRight);

    g.setColour (colours.headerBorder);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float)getWidth());
}

#pragma once

// The panel's own small children, shared by the files that make up the panel.

#include "arrangement/view/TracksArrangementPanel.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/BackgroundLogo.h"
#include "widgets/RulerPainters.h"
#include "widgets/SharpIconButton.h"

#include <cmath>


class TracksArrangementPanel::TracksHeaderBar : public juce::Component
{
public:
    // The width the tabs stay within (the info column's), set by the layout.
    int infoWidth = TracksArrangementPanel::defaultInfoColumnWidth;
    int tabSpacing = 5;
    // The routing tab is offered from the start; the synth tab has no view to show.
    bool routingTabOffered = true, synthTabOffered = false;
    int selectedTab = 0;
    std::function<void (TrackAreaView)> onViewChanged;

    static int tabTextWidth (const juce::String& text)
    {
        return juce::Font (13.0f).getStringWidth (TRANS (text));
    }
    juce::Rectangle<int> tracksTabBounds() const
    {
        return {4, 0, std::max (0, std::min (infoWidth - 8, tabTextWidth ("Tracks") + 24)), getHeight()};
    }
    juce::Rectangle<int> routingTabBounds() const
    {
        const int x = tracksTabBounds().getRight();
        if (! routingTabOffered)
            return {x, 0, 0, 0};
        return {x, 0, std::min (std::max (0, infoWidth - 4 - x), tabTextWidth ("Routing") + 24), getHeight()};
    }
    juce::Rectangle<int> synthTabBounds() const
    {
        const int x = routingTabBounds().getRight();
        if (! synthTabOffered)
            return {x, 0, 0, 0};
        return {x, 0, std::min (std::max (0, infoWidth - 4 - x), tabTextWidth ("Synth") + 24), getHeight()};
    }
    // Where the tabs end; the toolbar groups start past it.
    int tabAreaRight() const { return synthTabBounds().getRight(); }
    // The toolbar area right of the tabs and the column, 10 px in from each side.
    juce::Rectangle<int> contentAreaBounds() const
    {
        auto area = getLocalBounds().withTrimmedLeft (std::min (getWidth(), infoWidth + tabSpacing));
        if (area.getWidth() <= 20)
            return area.withX (area.getX() + area.getWidth() / 2).withWidth (0);
        return area.reduced (10, 0);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        const juce::Rectangle<int> tabs[]{tracksTabBounds(), routingTabBounds(), synthTabBounds()};
        for (int i = 0; i < 3; ++i)
            if (! tabs[i].isEmpty() && tabs[i].contains (e.getPosition()))
            {
                if (selectedTab != i)
                {
                    selectedTab = i;
                    repaint();
                }
                if (onViewChanged)
                    onViewChanged ((TrackAreaView) i);
                return;
            }
    }

    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.menu.background);
        g.setColour (theme.menu.highlight.withAlpha (0.35f));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
        const juce::Rectangle<int> tabs[]{tracksTabBounds(), routingTabBounds(), synthTabBounds()};
        const char* const names[]{"Tracks", "Routing", "Synth"};
        for (int i = 0; i < 3; ++i)
            if (! tabs[i].isEmpty())
                CustomLookAndFeel::drawTab (g, tabs[i].toFloat(), names[i], i == selectedTab, false, false);
    }
};

class TracksArrangementPanel::TracksInfoContent : public juce::Component, public juce::DragAndDropTarget
{
public:
    explicit TracksInfoContent (TracksArrangementPanel& p);
    // Below the rows: add a track, or make one from a track preset.
    Virodad::PlusGlyphButton addTrackButton;
    Virodad::SharpIconButton presetButton;
    void placeRowButtons (int rowsBottom);
    void resized() override { placeRowButtons (buttonsRowsBottom); }
    // Items dragged over the column: targets only, no ghosts (no timeline here).
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void paint (juce::Graphics& g) override
    {
        const auto& tracks = ThemePalette::instance().app.tracks;
        g.fillAll (tracks.laneBgDark);
        // The rows' own backing, under the headers and the gaps between them.
        if (const int rowsHeight = std::min (panel.rows.rowsTotalHeight(), getHeight()); rowsHeight > 0)
        {
            g.setColour (tracks.infoBg);
            g.fillRect (0, 0, getWidth(), rowsHeight);
        }
    }
    // Where a dragged header would land: a bar with an arrow at each end.
    void paintOverChildren (juce::Graphics& g) override
    {
        if (panel.rowDropPosition < 0)
            return;
        int y = panel.rows.displayPositionTop (panel.rowDropPosition);
        if (y < 3)
            y = 2;
        const float w = (float) getWidth(), fy = (float) y;
        g.setColour (ThemePalette::instance().app.dragDrop.trackInsertLine);
        g.fillRect (0, y - 2, getWidth(), 4);
        juce::Path arrows;
        arrows.addTriangle (0.0f, fy - 6.0f, 12.0f, fy, 0.0f, fy + 6.0f);
        arrows.addTriangle (w, fy - 6.0f, w - 12.0f, fy, w, fy + 6.0f);
        g.fillPath (arrows);
    }
    // Presses below the rows (rows take their own).
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onPress)
            onPress (e);
    }
    std::function<void (const juce::MouseEvent&)> onPress;

private:
    TracksArrangementPanel& panel;
    int buttonsRowsBottom = 0;
};

class TracksArrangementPanel::TracksLanesContent : public juce::Component,
                                                   public juce::FileDragAndDropTarget,
                                                   public juce::DragAndDropTarget
{
public:
    explicit TracksLanesContent (TracksArrangementPanel& p) : panel (p) { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.app.tracks.laneBgDark);
        // The watermark is centred in what is in view, so it stays put while
        // the lanes scroll; the opaque rows cover what lies under them.
        auto inView = getLocalBounds();
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
            inView = inView.getIntersection (viewport->getViewArea());
        logo.paint (g, inView, theme.app.tracks.laneWatermark, 0.42f, 0.46f, 720, 160);
        panel.paintNewTrackStrip (g);
    }
    void paintOverChildren (juce::Graphics& g) override
    {
        const auto r = panel.marqueeRect;
        if (panel.marqueeActive && r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        {
            const auto& selection = ThemePalette::instance().app.selection;
            g.setColour (selection.rectFill);
            g.fillRect (r);
            g.setColour (selection.rectBorder);
            g.drawRect (r, 1.0f);
        }
        panel.paintMultiLaneDrag (g);
        panel.paintCrossLaneDrag (g);
        panel.paintDropGhosts (g);
    }
    // Files from the operating system: below the rows they make new tracks
    // (a row's lane takes those dropped on it).
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    // The item-drag strip below the rows; the type is kept only while shown.
    void setNewTrackDropHint (bool show, const juce::String& type);
    bool fileDragBelowRows = false; // an operating-system file drag is below the rows
    bool newTrackHintVisible = false;
    juce::String newTrackHintType, fileDragHintText;
    // Where the rows end (message thread, from the row layout).
    int rowsBottom = 0;
    BackgroundLogo logo{"tracks_background_png"};
    // Presses below the rows (rows take their own); a left press starts a marquee.
    void mouseDown (const juce::MouseEvent& e) override
    {
        marqueeGesture = false;
        if (onPress)
            onPress (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (marqueeGesture)
            panel.updateMarquee (e.position);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! marqueeGesture)
            return;
        marqueeGesture = false;
        panel.finishMarquee (e);
    }
    std::function<void (const juce::MouseEvent&)> onPress;
    bool marqueeGesture = false; // the current press began a marquee

private:
    TracksArrangementPanel& panel;
};

#pragma once

// The panel's own small children, shared by the files that make up the panel.

#include "arrangement/view/TracksArrangementPanel.h"
#include "theme/ThemePalette.h"
#include "widgets/BackgroundLogo.h"
#include "widgets/RulerPainters.h"

#include <cmath>


class TracksArrangementPanel::HeaderBar : public juce::Component
{
public:
    int infoWidth = TracksArrangementPanel::defaultInfoColumnWidth;
    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.background.gradientStart.brighter (0.06f));
        const juce::Rectangle<int> tab (6, 4, 64, getHeight() - 8);
        g.setColour (theme.button.backgroundDown);
        g.fillRoundedRectangle (tab.toFloat(), 4.0f);
        g.setColour (theme.text.title);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (TRANS ("Tracks"), tab, juce::Justification::centred, false);
        g.setColour (theme.app.splitter.background);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
};

class TracksArrangementPanel::Ruler : public juce::Component
{
public:
    explicit Ruler (TracksArrangementPanel& p) : panel (p) { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.app.loopMarkers.background);
        const double ppb = panel.pixelsPerBeat;
        const double first = panel.getScrollX() / ppb;
        if (panel.loopEnd > panel.loopStart && panel.loopEnd >= 0.0)
        {
            const float x0 = (float) ((panel.loopStart - first) * ppb), x1 = (float) ((panel.loopEnd - first) * ppb);
            g.setColour (Virodad::loopRegionFill());
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, 0.0f, x1, (float) getHeight()));
        }
        Virodad::RulerSpan span{0, getWidth(), ppb, first, &panel.meters};
        Virodad::drawBarRuler (g, span, {0, getHeight()});
        if (panel.playheadBeat >= 0.0)
        {
            g.setColour (theme.playheadColour());
            g.fillRect ((float) std::floor ((panel.playheadBeat - first) * ppb), 0.0f, 1.0f, (float) getHeight());
        }
        g.setColour (theme.app.splitter.background);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        const double beat = std::max (0.0, (e.position.x + panel.getScrollX()) / panel.pixelsPerBeat);
        panel.send (Virodad::Arrangement::SeekToBeatIntent{panel.snapBeat (beat)});
    }

private:
    TracksArrangementPanel& panel;
};

class TracksArrangementPanel::InfoContent : public juce::Component
{
public:
    InfoContent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::instance().app.tracks.laneBgDark); }
    // Presses below the rows (rows take their own).
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onPress)
            onPress (e);
    }
    std::function<void (const juce::MouseEvent&)> onPress;
};

class TracksArrangementPanel::LanesContent : public juce::Component
{
public:
    LanesContent() { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.app.tracks.laneBgDark);
        // The watermark sits in the empty part of what is in view, so it
        // stays put while the lanes scroll (the lanes above it are opaque).
        auto empty = getLocalBounds().withTrimmedTop (rowsBottom);
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
            empty = empty.getIntersection (viewport->getViewArea());
        logo.paint (g, empty, theme.app.tracks.laneWatermark, 0.46f, 0.42f, 720, 160);
    }
    // Where the rows end (message thread, from the row layout).
    int rowsBottom = 0;
    BackgroundLogo logo{"tracks_background_png"};
    // Presses below the rows (rows take their own).
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onPress)
            onPress (e);
    }
    std::function<void (const juce::MouseEvent&)> onPress;
};

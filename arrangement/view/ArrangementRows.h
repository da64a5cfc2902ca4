#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The arrangement's row geometry: track rows in track order with the master
// row inserted at its position, heights, collapsing and the kind filter.
// Content coordinates: y 0 is the top of the first row; every row is
// followed by a 2 px gap. Plain values, no components.
namespace Virodad::Arrangement
{
constexpr int maxTracks = 128;
constexpr int defaultRowHeight = 45, collapsedRowHeight = 20, minRowHeight = 45, maxRowHeight = 400;
constexpr int rowGap = 2, automationRowHeight = 50;
constexpr int audioKind = 1;
constexpr int busKind = 3;

struct ArrangementRows
{
    struct Row
    {
        int kind = 0; // 0 instrument, 1 audio, 2 drums, 3 bus
        int height = defaultRowHeight;
        bool collapsed = false;
        juce::int64 trackId = 0;
        int automationRows = 0;
    };
    std::vector<Row> rows;
    int masterRowPosition = maxTracks; // at or beyond the count: last
    bool masterCollapsed = false;
    int defaultTrackHeight = defaultRowHeight;
    int masterAutomationRows = 0;
    int kindFilter = 15; // bits: 1 instrument, 2 audio, 4 drums, 8 bus

    int trackCount() const { return (int) rows.size(); }
    bool isTrackHiddenByFilter (int index) const;
    bool masterShown() const { return (kindFilter & (1 << busKind)) != 0; }

    std::vector<int> displayOrder() const;        // -1 is the master row
    std::vector<int> visibleDisplayOrder() const;
    int rowHeight (int index) const;              // -1 the master row
    int rowsTotalHeight() const;
    int displayPositionTop (int position) const;
    int displayPositionAtY (int y) const;
    int trackIndexAtY (int y) const;              // gaps belong to the row above
    int trackIndexOnRowAtY (int y) const;         // gaps belong to no row
    bool getRowTopAndHeight (int index, int& top, int& height) const;
    int trackKindAt (int index) const;
    juce::int64 trackIdAt (int index) const;
    static int automationRowsExtraHeight (int kind, bool master, int automationRows);
    static int clampRowHeight (int height);
};
} // namespace Virodad::Arrangement

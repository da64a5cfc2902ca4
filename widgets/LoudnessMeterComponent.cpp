/*
 * Turns a polled set of loudness figures into a drawn column. Each timer tick copies the source's
 * values, compares those visible in the current mode with the copy kept at the last requested
 * repaint, and invalidates the bars, the table or neither. The geometry is worked out again at
 * each use, so a resize needs no handling of its own. NaN in the remembered copies means nothing
 * has been painted yet, and a change of mode or reference puts it back. User choices update the
 * state first and then reach the owner through callbacks, while the plain setters stay silent.
 */
#include "widgets/LoudnessMeterComponent.h"

#include "theme/ThemePalette.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// One mode's scale, with max drawn at the top and min at the bottom. The part of a bar above upper
// is red, from lower to upper it takes the theme's warning colour, and below lower it gets the
// grey gradient. In VU mode the numbers are relative to the 0 VU reference.
struct ModeScale
{
    float min, max, upper, lower;
    std::vector<int> ticks;
    juce::Colour accent;
    std::optional<float> target;
};

// Any mode other than 1 or 2 gets the LUFS scale, so an unexpected number still has a range with
// max above min. The scales are static, so the tick lists are built once and not at each paint.
const ModeScale& scaleFor (int mode)
{
    static const ModeScale lufs{-60, 0, -3, -9, {0, -5, -9, -14, -18, -23, -30, -40, -50, -60}, juce::Colour (0xff44aa66), -23.0f};
    static const ModeScale rms{-60, 0, -6, -18, {0, -6, -12, -18, -24, -36, -48, -60}, juce::Colour (0xff44aa66), std::nullopt};
    static const ModeScale vu{-20, 3, 0, -3, {3, 0, -3, -5, -7, -10, -15, -20}, juce::Colour (0xffcc7a33), 0.0f};
    return mode == 1 ? rms : mode == 2 ? vu : lufs;
}

// Decides whether a figure changed enough to redraw. NaN on either side counts as moved, which is
// how forgetPainted forces a repaint; two infinities of the same sign count as equal, so silence
// asks for none.
bool shownValueMoved (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return true;
    if (std::isinf (a) != std::isinf (b))
        return true;
    if (std::isinf (a))
        return a != b;
    // The small allowance lets a step of 0.05 still count when float rounding leaves it just
    // short.
    return std::abs (a - b) >= 0.05f - 1.0e-5f; // 0.05 dB, as the figures are written
}

// Stored positive because each number is also its menu item id, and JUCE reports 0 for a dismissed
// menu. Negated, it is the reference in dBFS.
constexpr int vuReferenceChoices[] = {20, 18, 16, 14, 12};

// The whole seconds the time text shows (two texts differ exactly when these do).
int shownSeconds (double seconds)
{
    return juce::jmax (0, (int) std::floor (seconds));
}
} // namespace

LoudnessMeterComponent::LoudnessMeterComponent() : UiClockedTimer (nullptr, UiClockedTimer::free)
{
    setOpaque (true); // paint fills the whole column first
    // Until the first reading every figure is minus infinity, which valueText shows as --.- and
    // paint draws as an empty bar.
    values.fill (minusInfinity);
    forgetPainted();
}

LoudnessMeterComponent::~LoudnessMeterComponent()
{
    // Ends the ticks before the members that timerCallback uses are destroyed.
    stopTimer();
}

void LoudnessMeterComponent::start()
{
    startTimerHz (20);
}

void LoudnessMeterComponent::forgetPainted()
{
    paintedBars.fill (notANumber);
    paintedTable.fill (notANumber);
    // timerCallback tests this for NaN before taking whole seconds, because converting NaN to an
    // int is undefined.
    paintedElapsed = std::numeric_limits<double>::quiet_NaN();
}

// Does not call onModeChanged, so an owner can set the mode without hearing its own change back.
// The number is stored as given.
void LoudnessMeterComponent::setMode (int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    forgetPainted();
    repaint();
}

// The reference is applied only in paint, so the tick's comparison of raw values could not notice
// a new one; hence the explicit full repaint. The owner's callback is left to
// applyReferenceChoice.
void LoudnessMeterComponent::setVuReference (float referenceDb)
{
    if (std::abs (referenceDb - vuReference) <= 1.0e-6f)
        return;
    vuReference = referenceDb;
    forgetPainted();
    repaint();
}

void LoudnessMeterComponent::timerCallback()
{
    // Cleared ahead of the early returns, or a tick without a source would still report the areas
    // of the tick before.
    lastTickRepaint.clear();
    if (source == nullptr || !source->read)
        return;
    values = source->read();
    elapsed = source->elapsedSeconds ? source->elapsedSeconds() : 0.0;
    // What the bars (levels and maxima) and the table show in each mode; each
    // part is compared with what it last painted.
    static constexpr Value barsShown[3][4] = {{momentaryLeft, momentaryRight, momentaryMaxLeft, momentaryMaxRight},
                                              {rmsLeft, rmsRight, rmsMaxLeft, rmsMaxRight},
                                              {vuLeft, vuRight, vuMaxLeft, vuMaxRight}};
    // Rows follow the mode numbers. Only the RMS table compares five figures; the other two rows
    // repeat their last one to fill up, which changes no result.
    static constexpr Value tableShown[3][5] = {{momentaryMax, shortTerm, integrated, truePeak, truePeak},
                                               {rmsLeft, rmsRight, rmsMaxLeft, rmsMaxRight, truePeak},
                                               {vuLeft, vuRight, vuMaxLeft, vuMaxRight, vuMaxRight}};
    // The comparison is with the last requested repaint, not the previous tick, so slow drift adds
    // up: from -20.00 in steps of 0.02, the third tick is 0.06 away and repaints.
    const auto moved = [this] (const auto& shown, const Values& was)
    {
        for (const auto v : shown)
            if (shownValueMoved (values[(size_t) v], was[(size_t) v]))
                return true;
        return false;
    };
    // Keeps the row index inside the three tables whatever number setMode was given.
    const int m = juce::jlimit (0, 2, mode);
    const bool barsMoved = moved (barsShown[m], paintedBars);
    // The time shows whole seconds: a move within one repaints nothing.
    const bool tableMoved = moved (tableShown[m], paintedTable) || std::isnan (paintedElapsed)
                            || shownSeconds (elapsed) != shownSeconds (paintedElapsed);
    if (!barsMoved && !tableMoved)
        return;
    // Counts ticks, not areas: bars and table moving together add one, and the repaints of setters
    // and clicks add none.
    ++repaintCount;
    // Only the parts that moved: the column is tall, and a full repaint each
    // tick also costs whatever is composited over it.
    const auto areas = layoutAreas();
    if (barsMoved)
    {
        paintedBars = values;
        // Both bars and the gap between them as one rectangle, with a pixel of margin for the
        // outline.
        lastTickRepaint.add (areas.barRects[0].getUnion (areas.barRects[1]).expanded (1));
    }
    if (tableMoved)
    {
        paintedTable = values;
        paintedElapsed = elapsed;
        lastTickRepaint.add (areas.table.expanded (1));
    }
    for (const auto& r : lastTickRepaint)
        repaint (r);
}

// NaN, the infinities and anything at or below -999 become --.- with the unit kept. Paint can
// therefore subtract the VU reference from minus infinity without a check, as the result is still
// infinite.
juce::String LoudnessMeterComponent::valueText (float v, const juce::String& unit)
{
    if (!std::isfinite (v) || v <= -999.0f)
        return "--.-" + unit;
    return juce::String (v, 1) + unit;
}

// Minutes run on past 59 instead of becoming hours: 3725 seconds gives 62:05.
juce::String LoudnessMeterComponent::timeText (double seconds)
{
    const int whole = shownSeconds (seconds);
    return juce::String::formatted ("%02d:%02d", whole / 60, whole % 60);
}

// Item id 18 stands for -18 dBFS and is ticked when the current reference is within 1e-6 of it. A
// reference outside the listed choices leaves the menu without a tick.
juce::PopupMenu LoudnessMeterComponent::makeReferenceMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (juce::translate ("0 VU reference"));
    for (const int id : vuReferenceChoices)
        menu.addItem (id, juce::String (-id) + " dBFS", true, std::abs (-(float) id - vuReference) <= 1.0e-6f);
    return menu;
}

void LoudnessMeterComponent::applyReferenceChoice (int itemId)
{
    if (itemId <= 0)
        return;
    const float reference = -(float) itemId;
    setVuReference (reference);
    // Called even when the chosen reference is the current one, although setVuReference has then
    // returned early.
    if (onVuReferenceChanged)
        onVuReferenceChanged (reference);
}

// Sets the reset and tab rectangles from the current size; mouseMove, mouseDown and paint call it
// before they use them. The jmin limits let the strips shrink to nothing in a short column.
void LoudnessMeterComponent::layoutControls()
{
    auto content = juce::Rectangle<int> (4, 4, juce::jmax (0, getWidth() - 7), juce::jmax (0, getHeight() - 8));
    resetArea = content.removeFromTop (juce::jmin (20, content.getHeight()));
    content.removeFromTop (juce::jmin (4, content.getHeight()));
    auto tabs = content.removeFromTop (juce::jmin (16, content.getHeight()));
    const int third = tabs.getWidth() / 3;
    tabAreas[0] = tabs.removeFromLeft (third);
    tabAreas[1] = tabs.removeFromLeft (third);
    // The last tab takes what the division leaves: in a column 60 wide the content is 53, giving
    // tabs of 17, 17 and 19.
    tabAreas[2] = tabs;
}

void LoudnessMeterComponent::mouseMove (const juce::MouseEvent& e)
{
    layoutControls();
    const bool overReset = resetArea.contains (e.getPosition());
    if (overReset != resetHovered)
    {
        resetHovered = overReset;
        repaint (resetArea);
    }
    // -1 stands for no tab. A repaint follows only when the hovered tab changes, so movement
    // within one tab costs nothing.
    int tab = -1;
    for (int i = 0; i < 3; ++i)
        if (tabAreas[(size_t) i].contains (e.getPosition()))
            tab = i;
    if (tab != hoveredTab)
    {
        hoveredTab = tab;
        repaint();
    }
}

// No mouseMove follows once the pointer has left, so both hover marks are cleared here or they
// would stay lit.
void LoudnessMeterComponent::mouseExit (const juce::MouseEvent&)
{
    if (resetHovered || hoveredTab >= 0)
    {
        resetHovered = false;
        hoveredTab = -1;
        repaint();
    }
}

void LoudnessMeterComponent::mouseDown (const juce::MouseEvent& e)
{
    layoutControls();
    // A popup click ends in this branch in every mode, so it neither presses RESET nor switches
    // tabs.
    if (e.mods.isPopupMenu())
    {
        if (mode != 2)
            return;
        // The menu answers later, when the meter may already be deleted; the pointer then gives
        // null and the choice is dropped.
        juce::Component::SafePointer<LoudnessMeterComponent> safe (this);
        makeReferenceMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                           [safe] (int id)
                                           {
                                               if (auto* meter = safe.getComponent())
                                                   meter->applyReferenceChoice (id);
                                           });
        return;
    }
    if (resetArea.contains (e.getPosition()))
    {
        // onReset depends on a source being attached, not on requestReset being set. The figures
        // on screen stay until a later tick reads new ones.
        if (source != nullptr)
        {
            if (source->requestReset)
                source->requestReset();
            if (onReset)
                onReset();
        }
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (tabAreas[(size_t) i].contains (e.getPosition()) && i != mode)
        {
            // The state is complete before the owner is called, so a callback that passes the same
            // number to setMode returns at once.
            mode = i;
            forgetPainted();
            repaint();
            if (onModeChanged)
                onModeChanged (i);
            return;
        }
}

// Must take off the same top strips as layoutControls, or the meter would run into the tabs. In a
// column 400 high the content is 392; strips and gaps take 44 and the table 95, which leaves a
// region of 253 and bars of 239.
LoudnessMeterComponent::Areas LoudnessMeterComponent::layoutAreas() const
{
    Areas a;
    auto content = juce::Rectangle<int> (4, 4, juce::jmax (0, getWidth() - 7), juce::jmax (0, getHeight() - 8));
    content.removeFromTop (juce::jmin (content.getHeight(), 20)); // reset
    content.removeFromTop (juce::jmin (4, content.getHeight()));
    content.removeFromTop (juce::jmin (16, content.getHeight())); // tabs
    content.removeFromTop (juce::jmin (4, content.getHeight()));
    // Cut before the bars, so in a short column the table keeps its height and the bars give way.
    a.table = content.removeFromBottom (juce::jmin (95, content.getHeight()));
    a.region = content;
    // Five pixels above and nine below leave room for the 10-pixel scale labels, which are centred
    // on the ticks at both ends.
    a.bars = juce::Rectangle<int> (a.region.getX(), a.region.getY() + 5, a.region.getWidth(),
                                   juce::jmax (0, a.region.getHeight() - 14));
    // Centres a block 41 wide: in a column 60 wide this is 4 + (53 - 41) / 2 = 10, and the bars
    // start at 10 and 19.
    a.blockX = a.bars.getX() + (a.bars.getWidth() - 41) / 2;
    a.barRects = {juce::Rectangle<int> (a.blockX, a.bars.getY(), 7, a.bars.getHeight()),
                  juce::Rectangle<int> (a.blockX + 9, a.bars.getY(), 7, a.bars.getHeight())};
    return a;
}

void LoudnessMeterComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0d0d0d));
    g.setColour (juce::Colour (0xff222222));
    g.fillRect (0, 0, 1, getHeight());

    layoutControls();

    g.setColour (juce::Colour (resetHovered ? 0xff282828 : 0xff181818));
    g.fillRoundedRectangle (resetArea.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xff404040));
    g.drawRoundedRectangle (resetArea.toFloat(), 3.0f, 1.0f);
    g.setColour (juce::Colour (0xff888888));
    g.setFont (9.5f);
    g.drawText ("RESET", resetArea, juce::Justification::centred, true);

    const char* tabNames[] = {"LUFS", "RMS", "VU"};
    for (int i = 0; i < 3; ++i)
    {
        const auto r = tabAreas[(size_t) i];
        g.setColour (juce::Colour (i == mode ? 0xff2c4a63 : i == hoveredTab ? 0xff242424 : 0xff161616));
        g.fillRect (r.reduced (1, 0));
        g.setColour (juce::Colour (0xff333333));
        g.drawRect (r, 1);
        g.setColour (juce::Colour (i == mode ? 0xffd6dfec : 0xff7a7a7a));
        g.setFont (9.0f);
        g.drawText (tabNames[i], r, juce::Justification::centred, false);
    }

    const auto areas = layoutAreas();
    const auto table = areas.table;
    const auto region = areas.region;
    const auto bars = areas.bars;
    // At this height the scale, the table and the bars are all left out, and only RESET and the
    // tabs show.
    if (bars.getHeight() <= 19)
        return;

    const auto& scale = scaleFor (mode);
    // With the reference at -18, a raw -20 shows as -2 VU, which lies between lower (-3) and upper
    // (0), so the bar reaches the warning colour.
    const float offset = mode == 2 ? vuReference : 0.0f;
    // Maps a value, clamped to the scale, to a pixel row. On the LUFS scale -23 lies 23/60 of the
    // way down, about 92 pixels in bars 239 high.
    auto y = [&] (float v)
    {
        return (float) bars.getY()
               + (scale.max - juce::jlimit (scale.min, scale.max, v)) / (scale.max - scale.min) * (float) bars.getHeight();
    };
    const int blockX = areas.blockX;
    const auto& barRects = areas.barRects;
    const int scaleX = blockX + 19;
    // The first row holds the levels and the second the maxima, left before right.
    const float barValues[2][2] = {
        {mode == 0 ? values[momentaryLeft] : mode == 1 ? values[rmsLeft] : values[vuLeft] - offset,
         mode == 0 ? values[momentaryRight] : mode == 1 ? values[rmsRight] : values[vuRight] - offset},
        {mode == 0 ? values[momentaryMaxLeft] : mode == 1 ? values[rmsMaxLeft] : values[vuMaxLeft] - offset,
         mode == 0 ? values[momentaryMaxRight] : mode == 1 ? values[rmsMaxRight] : values[vuMaxRight] - offset}};
    const auto middle = ThemePalette::instance().app.meters.warning;
    for (int c = 0; c < 2; ++c)
    {
        const auto bar = barRects[c];
        g.setColour (juce::Colour (0xff090909));
        g.fillRoundedRectangle (bar.toFloat(), 2.0f);
        g.setColour (juce::Colour (0xff1e1e1e));
        g.drawRoundedRectangle (bar.toFloat(), 2.0f, 1.0f);
        const float level = barValues[0][c];
        if (std::isfinite (level) && level > scale.min)
        {
            const float top = y (level), bottom = (float) bar.getBottom();
            const float x = (float) bar.getX() + 1.0f, w = (float) bar.getWidth() - 2.0f;
            const float upperY = y (scale.upper), lowerY = y (scale.lower);
            // A smaller y is higher up. The fill is stacked from up to three pieces, each starting
            // at the level or at its zone's top edge, whichever is lower: at -5 LUFS there is no
            // red, the warning colour runs from -5 down to -9, and the gradient from -9 to the
            // bottom.
            if (top < upperY)
            {
                g.setColour (juce::Colour (0xffcc4444));
                g.fillRect (x, top, w, upperY - top);
            }
            if (top < lowerY)
            {
                const float from = juce::jmax (top, upperY);
                g.setColour (middle);
                g.fillRect (x, from, w, lowerY - from);
            }
            const float from = juce::jmax (top, lowerY);
            // Anchored to the lower threshold and the foot of the bar, not to the level, so a
            // given height keeps its shade as the level moves.
            g.setGradientFill ({juce::Colour (0xffbbbbbb), 0.0f, lowerY, juce::Colour (0xff3a3a3a), 0.0f, bottom, false});
            g.fillRect (x, from, w, bottom - from);
        }
        const float marker = barValues[1][c];
        if (std::isfinite (marker) && marker > scale.min)
        {
            g.setColour (marker > scale.upper ? juce::Colour (0xffff5555) : juce::Colours::white.withAlpha (0.7f));
            // A maximum beyond the scale sits at the top edge, because y clamps it.
            g.fillRect ((float) bar.getX() + 1.0f, y (marker), (float) bar.getWidth() - 2.0f, 1.0f);
        }
        g.setColour (juce::Colour (0xff555555));
        g.setFont (9.5f);
        g.drawText (c == 0 ? "L" : "R", bar.withHeight (12), juce::Justification::centred, false);
    }
    // The line spans both bars and the gap, 7 + 2 + 7 = 16 pixels. The RMS scale has no target and
    // draws none.
    if (scale.target.has_value() && *scale.target > scale.min && *scale.target < scale.max)
    {
        g.setColour (scale.accent.withAlpha (0.85f));
        g.fillRect ((float) blockX, y (*scale.target), 16.0f, 1.0f);
    }
    g.setFont (9.5f);
    for (const int t : scale.ticks)
    {
        const float ty = y ((float) t);
        if (ty < (float) region.getY() - 1.0f || ty > (float) region.getBottom() + 1.0f)
            continue;
        // Exact comparison works because the targets and ticks are whole numbers, which a float
        // holds without rounding.
        const bool isTarget = scale.target.has_value() && (float) t == *scale.target;
        g.setColour (isTarget ? scale.accent : juce::Colour (0xff3a3a3a));
        // In the gap after the bars: drawn at the label the tick read as a second minus.
        g.fillRect ((float) blockX + 16.0f, ty, (float) scaleX - ((float) blockX + 16.0f), 1.0f);
        g.setColour (isTarget ? scale.accent.brighter (0.2f) : juce::Colour (0xff5a5a5a));
        g.drawText (juce::String (t), juce::Rectangle<float> ((float) scaleX + 5.0f, ty - 5.0f, 22.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colour (0xff101010));
    g.fillRoundedRectangle (table.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xff1e1e1e));
    g.drawRoundedRectangle (table.toFloat(), 3.0f, 1.0f);
    // A figure used in these rows must also be listed in tableShown in timerCallback, or its
    // changes would not repaint the table.
    std::vector<std::pair<juce::String, juce::String>> rows;
    if (mode == 0)
        rows = {{"Mom.Max", valueText (values[momentaryMax], " LU")},
                {"Short-T", valueText (values[shortTerm], " LU")},
                {"Integr.", valueText (values[integrated], " LU")},
                {"TruePk", valueText (values[truePeak], " dBTP")}};
    else if (mode == 1)
        rows = {{"RMS L", valueText (values[rmsLeft], " dB")},
                {"RMS R", valueText (values[rmsRight], " dB")},
                {"Max", valueText (juce::jmax (values[rmsMaxLeft], values[rmsMaxRight]), " dB")},
                {"TruePk", valueText (values[truePeak], " dBTP")}};
    else
        rows = {{"VU L", valueText (values[vuLeft] - offset, " VU")},
                {"VU R", valueText (values[vuRight] - offset, " VU")},
                {"Max", valueText (juce::jmax (values[vuMaxLeft], values[vuMaxRight]) - offset, " VU")},
                {"0VU", juce::String (juce::roundToInt (vuReference)) + " dB"}};
    rows.push_back ({"Time", timeText (elapsed)});
    auto inner = table.reduced (3, 2);
    for (const auto& [label, text] : rows)
    {
        // Five rows of 17 need 85 of the 91 pixels inside a full table; in a shorter one the last
        // rows shrink, down to nothing.
        const auto row = inner.removeFromTop (juce::jmin (17, inner.getHeight()));
        g.setColour (juce::Colour (0xff5a5a5a));
        g.setFont (10.0f);
        g.drawText (label, row, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (0xffcccccc));
        g.setFont (11.0f);
        g.drawText (text, row, juce::Justification::centredRight, false);
    }
}

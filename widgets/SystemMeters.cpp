/*
 * Works out the process's CPU share, shows CPU and memory load in two clickable rows, and opens a
 * breakdown for the row that is pressed. New figures enter through setFigures, which limits the
 * loads and repaints; painting only reads what is stored. Hit-testing, hover and press state and
 * painting share the same row numbers, so they have to agree on the row layout. The CPU breakdown
 * keeps asking its provider for new snapshots, while the memory one is filled once, when it opens.
 */
#include "widgets/SystemMeters.h"

#include "platform/ProcessMemory.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

CpuBreakdownPanel::CpuBreakdownPanel (std::function<CpuBreakdownSnapshot()> p) : provider (std::move (p))
{
    // This height holds only until the first refresh works one out from the number of entries.
    setSize (530, 200);
}

CpuBreakdownPanel::~CpuBreakdownPanel()
{
    // No callback may run once the provider and the entries it uses start to be destroyed.
    stopTimer();
}

void CpuBreakdownPanel::refresh()
{
    // Without a provider the snapshot is empty, and the panel shows its "no activity" text.
    const auto snapshot = provider ? provider() : CpuBreakdownSnapshot{};
    entries = snapshot.entries;
    total = snapshot.total;
    // Ten entries give 10 * 16 + 40 = 200 px. An empty list is counted as one row, and its 56 px
    // are raised to 80; from 28 entries up the height stays at 480.
    setSize (530, juce::jlimit (80, 480, std::max (1, (int)entries.size()) * 16 + 40));
    repaint();
}

void CpuBreakdownPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto area = getLocalBounds().reduced (8);
    g.setColour (palette.app.toolbar.labelText);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("CPU breakdown (top consumers)", area.removeFromTop (std::min (16, area.getHeight())),
                juce::Justification::centredLeft, true);
    area.removeFromTop (std::min (4, area.getHeight()));
    g.setFont (11.0f);
    if (entries.empty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.drawText ("No measurable activity.", area, juce::Justification::centred, true);
        return;
    }
    for (const auto& entry : entries)
    {
        // Stops at the first row that no longer fits whole, so a list longer than the height limit
        // loses its last entries.
        if (area.getHeight() < 16)
            break;
        auto row = area.removeFromTop (16);
        // Limited before use, so the text stays within 0 to 100% and the bar inside its slot.
        const float fraction = juce::jlimit (0.0f, 1.0f, entry.fraction);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        // The columns are cut from the right, so the label gets what is left: of 514 px inside the
        // margins, 44 go to the percentage and 80 to the bar, which leaves 390.
        g.drawText (juce::String (juce::roundToInt (fraction * 100.0f)) + "%",
                    row.removeFromRight (std::min (44, row.getWidth())), juce::Justification::centredRight, true);
        const auto barSlot = row.removeFromRight (std::min (80, row.getWidth()));
        // The slot of 80 px gives a track of 76 px with 2 px free on either side; a fraction of
        // 0.5 then fills 38 px.
        const float barWidth = (float)std::max (0, barSlot.getWidth() - 4);
        g.setColour (palette.app.tracks.laneBgDark);
        g.fillRoundedRectangle ((float)barSlot.getX() + 2.0f, (float)row.getY() + 2.0f, barWidth, 12.0f, 2.0f);
        if (fraction * barWidth > 0.0f)
        {
            g.setColour (palette.accent.primary);
            g.fillRoundedRectangle ((float)barSlot.getX() + 2.0f, (float)row.getY() + 2.0f, fraction * barWidth, 12.0f,
                                    2.0f);
        }
        g.setColour (palette.app.toolbar.labelText);
        g.drawText (entry.label, row.withTrimmedRight (std::min (6, row.getWidth())), juce::Justification::centredLeft,
                    true);
    }
}

MemBreakdownPanel::MemBreakdownPanel (double workingSet, double systemTotal, std::vector<MemBreakdownEntry> e)
    : workingSetMb (workingSet), systemTotalMb (systemTotal), entries (std::move (e))
{
    // The 50 px are 16 for the margins, 20 for the heading and its gap, and 14 for the working set
    // row that is always there. Three entries and a system total give 4 * 14 + 50 = 106 px. A new
    // fixed row in paint needs its 14 px here too.
    setSize (465, ((int)entries.size() + (systemTotalMb > 0.0 ? 1 : 0)) * 14 + 50);
}

void MemBreakdownPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto area = getLocalBounds().reduced (8);
    g.setColour (palette.app.toolbar.labelText);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("Memory", area.removeFromTop (std::min (16, area.getHeight())), juce::Justification::centredLeft, true);
    area.removeFromTop (std::min (4, area.getHeight()));
    g.setFont (11.0f);
    // Each call cuts its row from the captured area, so the order of the calls is the order on
    // screen. A row that does not fit whole is left out.
    const auto drawRow = [&] (const juce::String& label, const juce::String& value)
    {
        if (area.getHeight() < 14)
            return;
        auto row = area.removeFromTop (14);
        g.setColour (juce::Colour (0xff808080));
        g.drawText (label, row.removeFromLeft (std::min (row.getWidth(), 120)), juce::Justification::centredLeft, true);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawText (value, row, juce::Justification::centredLeft, true);
    };
    drawRow ("Process working set:", juce::String (juce::roundToInt (workingSetMb)) + " MB");
    if (systemTotalMb > 0.0)
        drawRow ("System total:", juce::String (juce::roundToInt (systemTotalMb)) + " MB");
    for (const auto& entry : entries)
        drawRow (entry.label, entry.value);
}

float ProcessCpuShare::sample()
{
    const double cpu = cpuSeconds ? cpuSeconds() : Virodad::processCpuSeconds();
    const double wall = wallSeconds ? wallSeconds() : juce::Time::getMillisecondCounterHiRes() * 0.001;
    const bool first = !started;
    // Both differences must be taken before the last readings are overwritten below.
    const double grown = cpu - lastCpu, elapsed = wall - lastWall;
    // A negative CPU time counts as no reading. It clears the flag, so the next good reading is
    // treated as a first sample and is not compared with the negative one.
    started = cpu >= 0.0;
    lastCpu = cpu;
    lastWall = wall;
    const int count = processors > 0 ? processors : juce::jmax (1, juce::SystemStats::getNumCpus());
    // With no earlier sample, no reading or no time passed there is nothing to divide, so the
    // share is 0.
    if (first || cpu < 0.0 || elapsed <= 0.0)
        return 0.0f;
    // CPU time that grew by 2 s within 1 s on 8 processors gives 2 / 1 / 8 = 0.25.
    const double share = grown / elapsed / count;
    return std::isfinite (share) ? (float)juce::jlimit (0.0, 1.0, share) : 0.0f;
}

SystemMetersComponent::SystemMetersComponent()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SystemMetersComponent::setFigures (float cpu, float workingSet, double systemTotal)
{
    cpuLoad = std::isfinite (cpu) ? juce::jlimit (0.0f, 1.0f, cpu) : 0.0f;
    workingSetMb = workingSet;
    // The bar is full at 2048 MB, so 512 MB fills a quarter. The figure in MB is stored unlimited,
    // and 3000 MB still reads as 3000 beside a full bar.
    memoryLoad = workingSet > 0.0f ? juce::jlimit (0.0f, 1.0f, workingSet / 2048.0f) : 0.0f;
    systemTotalMb = systemTotal;
    repaint();
}

int SystemMetersComponent::rowAt (int y) const
{
    // Two equal rows with a gap of 4 px, laid out as in paint; change both together. At a height
    // of 44, r is 20: row 0 covers 0 to 19, row 1 covers 24 to 43, and the gap between them gives
    // -1. Below a height of 6 there are no rows to hit.
    const int r = (getHeight() - 4) / 2;
    if (r < 1)
        return -1;
    if (y >= 0 && y < r)
        return 0;
    if (y >= r + 4 && y < 2 * r + 4)
        return 1;
    return -1;
}

void SystemMetersComponent::setRowState (int hovered, int pressed)
{
    // Pointer moves within one row end here, without a repaint.
    if (hovered == hoveredRow && pressed == pressedRow)
        return;
    const bool onlyHover = pressed == pressedRow;
    hoveredRow = hovered;
    pressedRow = pressed;
    // The shadow depends on the pressed state and can reach past this component's bounds, so a
    // change of press also repaints the parent around it. A change of hover stays inside.
    if (!onlyHover)
        if (auto* parent = getParentComponent())
        {
            const int grow = Virodad::buttonShadowOverflow ((float)getWidth(), (float)getHeight()) + 1;
            parent->repaint (getBounds().expanded (grow));
        }
    repaint();
}

void SystemMetersComponent::mouseMove (const juce::MouseEvent& e)
{
    setRowState (rowAt (e.y), pressedRow);
}

void SystemMetersComponent::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void SystemMetersComponent::mouseExit (const juce::MouseEvent&)
{
    // Leaving the component clears the pressed row as well as the hovered one.
    setRowState (-1, -1);
}

void SystemMetersComponent::mouseDown (const juce::MouseEvent& e)
{
    const int row = rowAt (e.y);
    if (row == 0)
    {
        setRowState (0, 0);
        launchCpuPopup();
        return;
    }
    // In the gap the row is -1, which clears both states and opens nothing.
    setRowState (row, row);
    if (row == 1)
    {
        // The figures and entries are handed over by value, so later calls of setFigures do not
        // change a box that is already open.
        auto entries = memBreakdownProvider ? memBreakdownProvider() : std::vector<MemBreakdownEntry>{};
        juce::CallOutBox::launchAsynchronously (
            std::make_unique<MemBreakdownPanel> (workingSetMb, systemTotalMb, std::move (entries)), getScreenBounds(),
            nullptr);
    }
}

void SystemMetersComponent::mouseUp (const juce::MouseEvent& e)
{
    setRowState (rowAt (e.y), -1);
}

void SystemMetersComponent::launchCpuPopup()
{
    // The provider is copied into the panel, so setting another one here later does not affect an
    // open box.
    auto provider = cpuBreakdownProvider ? cpuBreakdownProvider : [] { return CpuBreakdownSnapshot{}; };
    auto panel = std::make_unique<CpuBreakdownPanel> (provider);
    // Refreshed before launch so the box opens with its entries and final height, instead of
    // waiting for the first timer tick.
    panel->refresh();
    panel->start();
    juce::CallOutBox::launchAsynchronously (std::move (panel), getScreenBounds(), nullptr);
}

// Paints from the bottom up: shadow and panel, the coloured fill, the inner shadow, the hover
// outline and the text. Drawing the fill later would cover the inner shadow and the figure. The
// index is compared with the stored hovered and pressed rows.
void SystemMetersComponent::paintRow (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& label,
                                      float fraction, const juce::String& text, int index)
{
    const auto& palette = ThemePalette::instance();
    g.setFont (10.0f);
    g.setColour (palette.app.toolbar.labelText);
    g.drawText (label, row.removeFromLeft (std::min (row.getWidth(), 26)), juce::Justification::centredLeft, true);
    const juce::Rectangle<float> b ((float)row.getX() + 1.0f, (float)row.getY() + 1.0f,
                                    (float)std::max (0, row.getWidth() - 2), (float)std::max (0, row.getHeight() - 2));
    const bool pressed = pressedRow == index, hovered = hoveredRow == index;
    const auto shadow = Virodad::buttonShadowColour();
    if (b.getWidth() > 0.0f)
    {
        Virodad::drawSoftShadow (g, b, 2.0f, pressed, shadow, true);
        Virodad::fillThemedPanel (g, b, 2.0f, pressed ? 0.8f : (hovered ? 1.36f : 1.0f), 0.0f, 1.0f, false);
    }
    const float f = b.getWidth() * fraction;
    if (f > 0.0f)
    {
        // The fill is a plain rectangle, so it is clipped to the rounded shape to keep its corners
        // inside. The saved state ends with this block and lifts the clip before the outline is
        // drawn.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (b, 2.0f);
        g.reduceClipRegion (clip);
        g.setGradientFill (juce::ColourGradient (palette.accent.primary.darker (1.0f), 0.0f, b.getY(),
                                                 palette.accent.primary, 0.0f, b.getBottom(), false));
        g.fillRect (b.withWidth (f));
    }
    Virodad::drawPressedInnerShadow (g, b, 2.0f, pressed, shadow);
    if (b.getWidth() > 0.0f && hovered)
    {
        g.setColour (palette.accent.primary.withAlpha (0.7f));
        // The half pixel inset centres the 1 px line on whole pixels, inside the panel's edge.
        g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                std::max (0.0f, b.getHeight() - 1.0f), 2.0f, 1.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (10.0f);
    g.drawText (text, b, juce::Justification::centred, true);
}

void SystemMetersComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    // The same row height as in rowAt, but held at 0 for a component too low to have rows.
    const int r = std::max (0, (getHeight() - 4) / 2);
    const auto cpuRow = area.removeFromTop (std::min (area.getHeight(), r));
    paintRow (g, cpuRow, "CPU", cpuLoad,
              juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, cpuLoad) * 100.0f)) + "%", 0);
    area.removeFromTop (std::min (4, area.getHeight()));
    const auto memRow = area.removeFromTop (std::min (area.getHeight(), r));
    paintRow (g, memRow, "MEM", memoryLoad, juce::String ((int)workingSetMb) + " MB", 1);
}

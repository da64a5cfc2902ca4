/*
 * Edits an arpeggiator record through named controls and draws a preview of the notes it would
 * play. Control callbacks write to the record; pushTargets() goes the other way, bringing the sync
 * switch, the rate knob's range and the preview into line with it. The sync flag decides which of
 * two record fields the rate knob reads and writes, so the range, text and parameter name all have
 * to follow it. The preview keeps its own copy of the settings and its built events, and painting
 * works from those alone.
 */
#include "effecteditors/ArpeggiatorMidiEffect.h"

#include "widgets/MidiEffectKnobStyle.h"
#include "widgets/SyncButton.h"

#include "effects/editors/PanelControlValues.h"
#include "effects/processors/ArpeggiatorTables.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"

void ArpVisualizer::setSettings (const EditorDisplay::ArpPreviewSettings& s)
{
    // The built flag lets the first call through even when the incoming settings equal the
    // defaults; without it the event list would stay empty until something changed.
    if (built && s.mode == settings.mode && s.octaveRange == settings.octaveRange && s.rateMs == settings.rateMs &&
        s.tempoSync == settings.tempoSync && s.syncDivision == settings.syncDivision && s.groove == settings.groove)
        return;
    settings = s;
    rebuildPattern();
    repaint();
}

void ArpVisualizer::rebuildPattern()
{
    events = EditorDisplay::buildArpPreview (settings);
    built = true;
    ++rebuilds;
}

void ArpVisualizer::paintPicture (juce::Graphics& g)
{
    const auto accent = ThemePalette::instance().accent.primary;
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax (0.0f, b.getWidth() - 2.0f),
                                    juce::jmax (0.0f, b.getHeight() - 2.0f));
    Virodad::fillThemedPanel (g, r, 4.0f, 1.0f, 1.0f, 1.0f, false);
    if (events.empty())
        return;

    // Eight beats across the plot.
    const float left = r.getX() + 6.0f, top = r.getY() + 4.0f;
    const float width = juce::jmax (0.0f, r.getWidth() - 12.0f), height = juce::jmax (0.0f, r.getHeight() - 8.0f);
    // One beat is an eighth of the width: on a plot 176 wide, beat 4 lands 88 pixels from the left
    // edge.
    const auto xOf = [&] (float beat) { return left + beat * 0.125f * width; };
    // The limits start crossed so that the first event sets both. The list is known to hold at
    // least one event here.
    int lo = 127, hi = 0;
    for (const auto& e : events)
    {
        lo = std::min (lo, e.note);
        hi = std::max (hi, e.note);
    }
    // At least 1, so a preview of a single repeated pitch does not divide by zero in yOf. Such a
    // note sits on the lowest usable row.
    const int span = std::max (1, hi - lo);
    // A narrow range keeps off the plot's edges.
    const float pad = span <= 12 ? 0.15f * height : 0.0f;
    const float usable = juce::jmax (0.0f, height - 2.0f * pad);
    // Higher notes get smaller y values. With a height of 100 and a span of 12, pad is 15 and
    // usable is 70, so the lowest note sits 85 below the top and the highest 15 below it.
    const auto yOf = [&] (int note) { return top + pad + usable - (float)(note - lo) / (float)span * usable; };

    const juce::Colour grid (0xff252528);
    g.setColour (grid);
    for (int i = 1; i <= 7; ++i)
        g.drawVerticalLine (juce::roundToInt (xOf ((float)i)), top, top + height);
    g.setColour (grid.brighter (0.07f));
    // Drawn again over the plain line from the loop, so the middle of the eight beats stands out.
    g.drawVerticalLine (juce::roundToInt (xOf (4.0f)), top, top + height);
    g.setColour (grid);
    // Marks multiples of 12 strictly between the extremes: notes from 48 to 72 get one line, at
    // 60.
    for (int note = lo + 1; note < hi; ++note)
        if (note % 12 == 0)
            g.drawHorizontalLine (juce::roundToInt (yOf (note)), left, left + width);

    const auto* row = arpGrooveTemplate (settings.groove);
    // Chord patterns skip the contour and show only bars and dots. A null row counts as not being
    // a chord pattern, so the contour is drawn.
    if (row == nullptr || !row->chord)
    {
        juce::Path contour;
        for (const auto& e : events)
        {
            const juce::Point<float> pt (xOf (e.beat), yOf (e.note));
            if (contour.isEmpty())
                contour.startNewSubPath (pt);
            else
                contour.lineTo (pt);
        }
        // The fill is a copy closed along the plot's floor, under the last event and back to the
        // first. The contour itself stays open, so its stroke does not trace the floor and the
        // sides.
        auto fill = contour;
        fill.lineTo (xOf (events.back().beat), top + height);
        fill.lineTo (xOf (events.front().beat), top + height);
        fill.closeSubPath();
        Virodad::fillPathWithFadeGradient (g, fill, {left, top, width, height}, accent);
        g.setColour (accent.withAlpha (0.2f));
        g.strokePath (contour, juce::PathStrokeType (1.0f));
    }

    for (const auto& e : events)
    {
        const float x = xOf (e.beat), y = yOf (e.note);
        // One pixel is taken off so that back-to-back notes show a gap: half a beat on a 176-pixel
        // plot spans 11 pixels and gives a bar of 10. Very short notes keep 1 pixel.
        const float w = juce::jmax (1.0f, xOf (e.beat + e.lengthBeats) - x - 1.0f);
        g.setColour (accent.withAlpha (0.15f));
        g.fillRoundedRectangle (x, y - 2.5f, w, 5.0f, 1.5f);
        // Quiet notes are lifted to 0.45 so they stay visible: a velocity of 0.2 draws its dot at
        // an alpha of 0.405.
        const float v = juce::jlimit (0.45f, 1.0f, e.velocity);
        // The dot grows with its bar inside fixed limits: a 10-pixel bar gives a diameter of 4,
        // and bars of 15 or more give 6. The halo below is twice as wide.
        const float d = juce::jlimit (3.0f, 6.0f, 0.4f * w);
        g.setColour (accent.withAlpha (0.9f * v));
        g.fillEllipse (x - d * 0.5f, y - d * 0.5f, d, d);
        g.setColour (accent.withAlpha (0.15f * v));
        g.fillEllipse (x - d, y - d, 2.0f * d, 2.0f * d);
    }
}

bool ArpeggiatorMidiEffect::grooveIsChordPattern() const noexcept
{
    const auto* t = arpGrooveTemplate (record.groove);
    return t != nullptr && t->chord;
}

ArpeggiatorMidiEffect::ArpeggiatorMidiEffect() : MidiRecordEditor ("midi_arpeggiator")
{
    if (const juce::Colour blue (0xff44aaff); accentColour != blue)
    {
        accentColour = blue;
        repaint();
    }
    rowColumns = 2;
    columns = 2;
    // The names given to the controls below are also their lookup keys. layoutBody() places
    // nothing if one of its five is not found, so a rename has to be made there as well.
    auto& c = parts.controls;
    c.addChoice (
         "Mode", {"Up", "Down", "Up & Down", "Random"}, [this] { return record.mode; },
         [this] (double v) { record.mode = juce::jlimit (0, 3, (int)v); })
        .enabledWhen = [this] { return !grooveIsChordPattern(); };
    // "Off" takes index 0, so the combo index equals record.groove and the templates count from 1.
    juce::StringArray patterns{"Off"};
    for (int i = 1; i <= arpGrooveCount; ++i)
        patterns.add (arpGrooveTemplate (i)->name);
    // A chosen pattern brings its own division, synced.
    c.addChoice (
        "Pattern", patterns, [this] { return record.groove; },
        [this] (double v)
        {
            record.groove = juce::jlimit (0, arpGrooveCount, (int)v);
            // With no template the sync flag and division stay as they were; choosing one
            // overwrites both.
            if (const auto* t = arpGrooveTemplate (record.groove))
            {
                record.tempoSync = true;
                record.syncDivision = juce::jlimit (0, (int)arpSyncDivisions.size() - 1, t->suggestedDivision);
            }
        });
    // One knob, two ranges: milliseconds free, a division index synced.
    auto& rate = c.addKnob (
        "Arp Rate", 10.0, 1000.0, 150.0, "", 0,
        [this] { return record.tempoSync ? (double)record.syncDivision : (double)record.rateMs; },
        [this] (double v)
        {
            // Only the field for the current range is written, so the other survives a switch: 250
            // ms is still there after a spell in sync.
            if (record.tempoSync)
                record.syncDivision = juce::jlimit (0, (int)arpSyncDivisions.size() - 1, (int)v);
            else
                record.rateMs = (float)v;
        });
    // The themed switch, so controller links and the instrument look reach it too.
    Virodad::configureSyncButton (*c.addInstrumentToggle (
                                        "Sync", [this] { return record.tempoSync ? 1.0 : 0.0; },
                                        [this] (double v) { record.tempoSync = v >= 0.5; })
                                       .toggle);
    c.addKnob (
        "Arp Range", 1.0, 4.0, 2.0, " oct", 0, [this] { return record.octaveRange; },
        [this] (double v) { record.octaveRange = juce::jlimit (1, 4, (int)v); });
    setVisualizer (pattern, 50);
    // Worked out at each call, because the knob stands for a different parameter once sync
    // changes. That is why "Arp Rate" is absent from the fixed names below.
    rate.parameterFor = [this] { return juce::String (record.tempoSync ? "syncDivision" : "rateMs"); };
    c.nameParameters ({{"Arp Range", "octaveRange"}});
    c.setTooltips ({{"Mode", "The order the held notes are played in - up, down, and so on."},
                    {"Pattern", "The rhythmic pattern the arpeggio is played with."},
                    {"Arp Rate", "How fast the arpeggio steps through the notes."},
                    {"Arp Range", "How many octaves the arpeggio climbs through before it repeats."}});
    styleMidiEffectKnobs (c);
    // Bold 10 pt captions above each control; the knobs' short captions.
    for (const auto& [name, text] :
         {std::pair{"Mode", "Mode"}, {"Pattern", "Pattern"}, {"Arp Rate", "Rate"}, {"Arp Range", "Range"}})
        if (auto* control = c.find (name))
            MappedControlHelpers::styleLabel (*control->label, text, juce::Colours::transparentBlack, 10.0f, true);
    setState (getDefaultState());
    setSize (200, 320);
}

// Two captioned boxes, the two knobs side by side, the switch, then the preview below.
void ArpeggiatorMidiEffect::layoutBody (juce::Rectangle<int> area)
{
    // Cuts the next strip off the top of area, so the order of calls is the order on screen. Once
    // the height is used up, further strips come out empty.
    const auto take = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    auto& c = parts.controls;
    auto* mode = c.find ("Mode");
    auto* patternBox = c.find ("Pattern");
    auto* rate = c.find ("Arp Rate");
    auto* sync = c.find ("Sync");
    auto* range = c.find ("Arp Range");
    if (mode == nullptr || patternBox == nullptr || rate == nullptr || sync == nullptr || range == nullptr)
        return;
    take (4);
    mode->label->setBounds (take (14));
    take (2);
    mode->combo->setBounds (take (22));
    take (8);
    patternBox->label->setBounds (take (14));
    take (2);
    patternBox->combo->setBounds (take (22));
    take (8);
    auto knobs = take (76);
    // Two equal columns with 8 pixels between them: a width of 200 gives 96 each. Below 8 the
    // halved difference is no longer positive, and the outer limit holds it at 0.
    const int column = juce::jmax (0, juce::jmin (knobs.getWidth(), (knobs.getWidth() - 8) / 2));
    const auto left = knobs.removeFromLeft (column);
    knobs.removeFromLeft (juce::jmin (8, knobs.getWidth()));
    const auto right = knobs.removeFromLeft (juce::jmin (column, knobs.getWidth()));
    MappedControlHelpers::layoutLabelledControlCentred (left, *rate->knob, *rate->label, 60, 14, 2);
    MappedControlHelpers::layoutLabelledControlCentred (right, *range->knob, *range->label, 60, 14, 2);
    take (8);
    const auto switchRow = take (22);
    sync->toggle->setBounds (switchRow.getX() + 10, switchRow.getY(),
                             switchRow.getWidth() < 11 ? 0 : juce::jmax (0, switchRow.getWidth() - 20),
                             switchRow.getHeight());
    take (8);
    // The preview gets whatever is left. The strips above use 210 pixels, so a body 300 high
    // leaves it 90.
    pattern.setBounds (area);
}

// The switch is set without a notification, so showing the record does not run the callback that
// writes to it.
void ArpeggiatorMidiEffect::pushTargets()
{
    // A chosen pattern switches sync on in the record; the switch shows it.
    if (auto* sync = parts.controls.find ("Sync"); sync != nullptr && sync->toggle != nullptr)
        sync->toggle->setToggleState (record.tempoSync, juce::dontSendNotification);
    updateRateKnobMode();
    syncVisualizer();
}

// The rate knob's range follows the sync switch.
void ArpeggiatorMidiEffect::updateRateKnobMode()
{
    if (auto* rate = parts.controls.find ("Arp Rate"))
    {
        const bool sync = record.tempoSync;
        const double top = sync ? (double)arpSyncDivisions.size() - 1 : 1000.0;
        // The maximum serves as the sign of which range is in place, so the range and double-click
        // value are touched only when sync has flipped.
        if (rate->knob->getMaximum() != top)
        {
            rate->knob->setRange (sync ? 0.0 : 10.0, top, 1.0);
            rate->knob->setDoubleClickReturnValue (true, sync ? 3.0 : 150.0);
        }
        // Synced: the division's name. Free: the knob's own millisecond text,
        // so 1000 reads "1 s" and a typed "0.5 s" means 500.
        if (sync)
            rate->knob->textFromValueFunction = [] (double v) { return PanelControlValues::arpSyncedRateText ((int)v); };
        else
            rate->knob->textFromValueFunction = nullptr;
        rate->knob->setTextValueSuffix (sync ? "" : " ms");
        // The value goes in after the range, since a slider limits values to its current range:
        // 250 ms set against the division range would be cut to its top index.
        rate->knob->setValueFromHost (rate->read(), juce::dontSendNotification);
        // Assigning a text function does not redraw the text, and the value may not have changed,
        // so the refresh is asked for explicitly.
        rate->knob->updateText();
    }
}

// The preview rebuilds only when one of its six settings changed.
void ArpeggiatorMidiEffect::syncVisualizer()
{
    EditorDisplay::ArpPreviewSettings s;
    s.mode = record.mode;
    s.octaveRange = record.octaveRange;
    s.rateMs = record.rateMs;
    s.tempoSync = record.tempoSync;
    s.syncDivision = record.syncDivision;
    s.groove = record.groove;
    pattern.setSettings (s);
}

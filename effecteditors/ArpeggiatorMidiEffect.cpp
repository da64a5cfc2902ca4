#include "effecteditors/ArpeggiatorMidiEffect.h"

#include "widgets/MidiEffectKnobStyle.h"
#include "widgets/SyncButton.h"

#include "effects/editors/PanelControlValues.h"
#include "effects/processors/ArpeggiatorTables.h"
#include "theme/ThemePalette.h"

void ArpVisualizer::setSettings (const EditorDisplay::ArpPreviewSettings& s)
{
    if (built && s.mode == settings.mode && s.octaveRange == settings.octaveRange && s.rateMs == settings.rateMs
        && s.tempoSync == settings.tempoSync && s.syncDivision == settings.syncDivision && s.groove == settings.groove)
        return;
    settings = s;
    rebuildPreview();
    repaint();
}

void ArpVisualizer::rebuildPreview()
{
    events = EditorDisplay::buildArpPreview (settings);
    built = true;
    ++rebuilds;
}

void ArpVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (3.0f);
    if (events.empty())
        return;
    int low = 127, high = 0;
    for (const auto& e : events)
    {
        low = std::min (low, e.note);
        high = std::max (high, e.note);
    }
    const float rows = (float) juce::jmax (1, high - low + 1);
    for (const auto& e : events)
    {
        const float x = area.getX() + e.beat / 8.0f * area.getWidth();
        const float w = juce::jmax (1.5f, e.lengthBeats / 8.0f * area.getWidth() - 1.0f);
        const float y = area.getBottom() - ((float) (e.note - low) + 1.0f) / rows * area.getHeight();
        g.setColour (p.accent.primary.withAlpha (0.35f + 0.65f * juce::jlimit (0.0f, 1.0f, e.velocity)));
        g.fillRect (juce::Rectangle<float> (x, y, w, juce::jmax (2.0f, area.getHeight() / rows - 1.0f)));
    }
}

bool ArpeggiatorMidiEffect::grooveIsChordPattern() const noexcept
{
    const auto* t = arpGrooveTemplate (record.groove);
    return t != nullptr && t->chord;
}

ArpeggiatorMidiEffect::ArpeggiatorMidiEffect() : MidiRecordEditor ("midi_arpeggiator")
{
    rowColumns = 2;
    columns = 2;
    auto& c = parts.controls;
    juce::StringArray patterns{"Off"};
    for (int i = 1; i <= arpGrooveCount; ++i)
        patterns.add (arpGrooveTemplate (i)->name);
    // A chosen pattern brings its own division, synced.
    c.addChoice ("Pattern", patterns, [this] { return record.groove; },
                 [this] (double v) {
                     record.groove = juce::jlimit (0, arpGrooveCount, (int) v);
                     if (const auto* t = arpGrooveTemplate (record.groove))
                     {
                         record.tempoSync = true;
                         record.syncDivision = juce::jlimit (0, (int) arpSyncDivisions.size() - 1, t->suggestedDivision);
                     }
                 });
    c.addChoice ("Mode", {"Up", "Down", "Up & Down", "Random"}, [this] { return record.mode; },
                 [this] (double v) { record.mode = juce::jlimit (0, 3, (int) v); })
        .enabledWhen = [this] { return !grooveIsChordPattern(); };
    Virodad::configureSyncButton (*c.addToggle ("Sync", [this] { return record.tempoSync ? 1.0 : 0.0; },
                                                [this] (double v) { record.tempoSync = v >= 0.5; })
                                       .toggle);
    // One knob, two ranges: milliseconds free, a division index synced.
    auto& rate = c.addKnob (
        "Arp Rate", 10.0, 1000.0, 150.0, "", 0,
        [this] { return record.tempoSync ? (double) record.syncDivision : (double) record.rateMs; },
        [this] (double v) {
            if (record.tempoSync)
                record.syncDivision = juce::jlimit (0, (int) arpSyncDivisions.size() - 1, (int) v);
            else
                record.rateMs = (float) v;
        });
    rate.knob->textFromValueFunction = [this] (double v) {
        if (record.tempoSync)
            return PanelControlValues::arpSyncedRateText ((int) v);
        return juce::String (juce::roundToInt (v)) + " ms";
    };
    c.addKnob ("Arp Range", 1.0, 4.0, 2.0, " oct", 0, [this] { return record.octaveRange; },
               [this] (double v) { record.octaveRange = juce::jlimit (1, 4, (int) v); });
    setVisualizer (pattern, 50);
    rate.parameterFor = [this] { return juce::String (record.tempoSync ? "syncDivision" : "rateMs"); };
    c.nameParameters ({{"Arp Range", "octaveRange"}});
    c.setTooltips ({{"Mode", "The order the held notes are played in - up, down, and so on."},
                    {"Pattern", "The rhythmic pattern the arpeggio is played with."},
                    {"Arp Rate", "How fast the arpeggio steps through the notes."},
                    {"Arp Range", "How many octaves the arpeggio climbs through before it repeats."}});
    styleMidiEffectKnobs (c);
    setState (getDefaultState());
}

void ArpeggiatorMidiEffect::pushTargets()
{
    updateRateKnobMode();
    syncVisualizer();
}

// The rate knob's range follows the sync switch.
void ArpeggiatorMidiEffect::updateRateKnobMode()
{
    if (auto* rate = parts.controls.find ("Arp Rate"))
    {
        const bool sync = record.tempoSync;
        const double top = sync ? (double) arpSyncDivisions.size() - 1 : 1000.0;
        if (rate->knob->getMaximum() != top)
        {
            rate->knob->setRange (sync ? 0.0 : 10.0, top, 1.0);
            rate->knob->setDoubleClickReturnValue (true, sync ? 3.0 : 150.0);
        }
        rate->knob->setValueFromHost (rate->read(), juce::dontSendNotification);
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

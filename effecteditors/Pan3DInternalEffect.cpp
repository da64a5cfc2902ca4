#include "effecteditors/Pan3DInternalEffect.h"

#include "effecteditors/RecordKnobs.h"
#include "effecteditors/SyncDivisionChoice.h"
#include "effects/hrtf/HrtfDataSet.h"
#include "theme/ThemePalette.h"

Pan3DInternalEffect::HrtfLookup& Pan3DInternalEffect::hrtfLookup()
{
    static HrtfLookup lookup{[] { return HrtfDataSet::isAvailable(); }, [] { return HrtfDataSet::candidateFiles(); }};
    return lookup;
}

Pan3DInternalEffect::Pan3DInternalEffect() : AudioRecordEditor ("pan3d")
{
    hrtfWarning.setText ("HRTF unavailable - bypassed", juce::dontSendNotification);
    hrtfWarning.setJustificationType (juce::Justification::centredRight);
    hrtfWarning.setFont (juce::Font (11.0f, juce::Font::bold));
    hrtfWarning.setColour (juce::Label::textColourId, ThemePalette::instance().app.meters.warning);
    hrtfWarning.setInterceptsMouseClicks (true, false); // for its tooltip
    addChildComponent (hrtfWarning);
    rowColumns = 2;
    columns = 4;
    auto& c = parts.controls;
    using S = Pan3DState;
    c.addChoice ("Mode", {"Orbit", "Weave", "Rise", "Ping-Pong", "Figure-8", "Swing", "Scatter", "Carousel", "Drift"},
                 [this] { return record.preset; }, [this] (double v) { record.preset = juce::jlimit (0, 8, (int) v); });
    c.addToggle ("Mono Input", [this] { return record.monoInput ? 1.0 : 0.0; },
                 [this] (double v) { record.monoInput = v >= 0.5; });
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { updateSyncVisibility(); });
    addValueKnob (c, record, "Speed", &S::speed, 0.01, 10.0, 0.1, " Hz", 2).shownWhen = [this] { return !record.tempoSync; };
    c.addKnob ("Strength", 0.0, 100.0, 100.0, " %", 0, [this] { return record.strength * 100.0; },
               [this] (double v) { record.strength = (float) (v / 100.0); });
    c.nameParameters ({{"Speed", "speed"}, {"Strength", "strength"}});
    setState (getDefaultState());
}

void Pan3DInternalEffect::setState (const juce::var& state)
{
    checkHrtf();
    AudioRecordEditor::setState (state);
}

void Pan3DInternalEffect::checkHrtf()
{
    const auto& lookup = hrtfLookup();
    hrtfAvailable = lookup.available != nullptr && lookup.available();
    juce::String tip;
    if (!hrtfAvailable)
    {
        juce::StringArray lines{"Pan3D needs Resources/kemar.bin. Checked:"};
        if (lookup.candidates != nullptr)
            for (const auto& f : lookup.candidates())
                lines.add (f.getFullPathName());
        tip = lines.joinIntoString ("\n");
    }
    hrtfWarning.setTooltip (tip);
    applyPanelRules();
}

void Pan3DInternalEffect::applyPanelRules()
{
    const bool shown = !isCollapsed() && !hrtfAvailable;
    if (hrtfWarning.isVisible() != shown)
        hrtfWarning.setVisible (shown);
}

void Pan3DInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    AudioRecordEditor::layoutBody (body);
    // Right of the title in the header row, where no control sits.
    hrtfWarning.setBounds (getLocalBounds()
                               .withTrimmedLeft (RackSidebarComponent::columnWidth + 60)
                               .removeFromTop (EditorPanelParts::headerHeight)
                               .withTrimmedRight (6));
}

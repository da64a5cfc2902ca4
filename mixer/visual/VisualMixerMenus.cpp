// The visual mixer's pop-up menus: the guide, a puck's controller links, the
// analysis settings and the view switch. Results arrive asynchronously and
// reach the panel only while it exists. Message thread.
#include "mixer/visual/VisualMixerPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/visual/MixGuideProfiles.h"
#include "store/StateStore.h"

#include <cmath>

namespace V = Virodad::VisualMixer;

namespace
{
using Safe = juce::Component::SafePointer<VisualMixerPanel>;

// The mark goes with a position in the choice table, not with a value: callers pass tests such as
// k == 3, so reordering a table moves the mark to another choice.
juce::String withDefaultMark (const juce::String& label, bool isDefault)
{
    return isDefault ? label + " (Default)" : label;
}

// Ticks a choice when the current setting matches it to within 1e-6. A setting that equals no
// table entry leaves its submenu without a tick.
bool same (double a, double b) { return std::abs (a - b) <= 1e-6; }

// Indexed by camera mode directly; mode 0, the volume plot, has no camera, hence the empty first
// entry.
const char* const cameraNames[] = {"", "Front", "Top", "Side", "Orbit"};
const char* const scopeNames[] = {"None", "Selected tracks", "All tracks"};

// Menu ids are a base plus the index into these tables, and handleAnalysisSettingsResult subtracts
// the same base. A new entry therefore needs a wider loop in makeAnalysisSettingsMenu and a wider
// id range in the handler as well.
constexpr double smoothingChoices[] = {0.10, 0.25, 0.50, 0.75, 1.00, 1.50, 2.00};
constexpr int intervalChoices[] = {256, 512, 1024, 2048, 4096};
constexpr double timeoutChoices[] = {0.20, 0.50, 1.00, 2.00, 3.00};
constexpr double thresholdChoices[] = {-90, -80, -70, -60, -50, -40};
constexpr int bandChoices[] = {1, 2, 3, 6};

// Builds the three ids from firstId up, so the id less firstId is the setting's new value: 600 to
// 602 for the frequency bars, 700 to 702 for the track shapes.
juce::PopupMenu scopeMenu (int firstId, int current)
{
    juce::PopupMenu m;
    for (int i = 0; i < 3; ++i)
        m.addItem (firstId + i, scopeNames[i], true, current == i);
    return m;
}
} // namespace

void VisualMixerPanel::updateGuideButtonCaption()
{
    // An id that matches no profile is captioned "None" instead of indexing the profile table.
    const auto found = V::findMixGuideProfile (guideId.toRawUTF8());
    const juce::String name = found.has_value() ? V::mixGuideProfileAt (*found).name : "None";
    guideButton.setButtonText ("Guide: " + name);
}

// Profiles take ids from 1 up because 0 is what JUCE reports for a dismissed menu. Opacities take
// 200 to 203, and the handler tests that range first, so the profile count has to stay below 200.
juce::PopupMenu VisualMixerPanel::makeGuideMenu() const
{
    juce::PopupMenu m;
    for (int i = 0; i < V::mixGuideProfileCount(); ++i)
    {
        const auto& p = V::mixGuideProfileAt (i);
        m.addItem (i + 1, p.name, true, guideId == p.id);
    }
    m.addSeparator();
    // Rounded to whole percent so that the tick compares integers; an opacity between the four
    // steps is named in the caption but ticks none of them.
    const int percent = juce::roundToInt (guideOpacity * 100.0f);
    juce::PopupMenu opacity;
    for (int k = 0; k < 4; ++k)
        opacity.addItem (200 + k, juce::String ((k + 1) * 25) + "%", true, percent == (k + 1) * 25);
    m.addSubMenu ("Guide opacity: " + juce::String (percent) + "%", opacity);
    return m;
}

void VisualMixerPanel::showGuideMenu()
{
    Safe safe (this);
    makeGuideMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&guideButton), [safe] (int result) {
        if (safe != nullptr && result != 0)
            safe->handleGuideMenuResult (result);
    });
}

void VisualMixerPanel::handleGuideMenuResult (int result)
{
    if (result >= 200 && result <= 299)
    {
        // Id 200 gives 0.25 and 203 gives 1.0; higher ids in the range are held at 1.0.
        const float opacity = juce::jlimit (0.0f, 1.0f, (float)(result - 199) * 0.25f);
        if (std::abs (opacity - guideOpacity) >= 1.0e-4f)
        {
            guideOpacity = opacity;
            repaint();
        }
        return;
    }
    // Undoes the plus one of makeGuideMenu: id 1 is profile 0.
    if (result >= 1 && result <= V::mixGuideProfileCount())
        setGuideProfile (result - 1);
}

juce::PopupMenu VisualMixerPanel::makePuckContextMenu() const
{
    juce::PopupMenu m;
    m.addItem (1, "Link volume to controller...");
    m.addItem (2, "Link pan to controller...");
    return m;
}

void VisualMixerPanel::showPuckContextMenu (int trackIndex, juce::Point<int> screenPoint)
{
    updateTrackMappedControls();
    // The callback captures the track's id, not its index, since the menu returns at once and the
    // answer comes later.
    const auto id = trackIdAtIndex (trackIndex);
    if (!id.has_value())
        return;
    Safe safe (this);
    const auto trackId = *id;
    makePuckContextMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}), [safe, trackId] (int result) {
            if (safe != nullptr && result != 0)
                safe->handlePuckMenuResult (trackId, result);
        });
}

void VisualMixerPanel::handlePuckMenuResult (juce::int64 trackId, int result)
{
    if (result != 1 && result != 2)
        return;
    // The track may have moved or gone while the menu was up: follow its id.
    std::optional<int> index;
    for (const auto& t : store.getState().tracks)
        if (t.trackId == trackId)
            index = t.index;
    if (!index.has_value())
        return;
    updateTrackMappedControls();
    // Id 1 asks for the volume control and 2 for the pan control; either may be null, and then no
    // dialog opens.
    if (auto* control = result == 1 ? trackVolumeControl (*index) : trackPanControl (*index))
        control->openControllerLinkDialog();
}

juce::PopupMenu VisualMixerPanel::makeAnalysisSettingsMenu() const
{
    // The fallback keeps the ms and Hz labels finite while the engine reports no sample rate.
    const double sr = engine.getSampleRate() > 0 ? engine.getSampleRate() : 48000.0;
    const auto& a = V::mixAnalysisSettings();
    juce::PopupMenu m;
    // The camera entries appear in the room view alone. Id 1000 plus a mode selects that mode, so
    // "Leave the room" is plain 1000, mode 0.
    if (cameraMode >= 1 && cameraMode <= 4)
    {
        juce::PopupMenu cameras;
        for (int i = 1; i <= 4; ++i)
            cameras.addItem (1000 + i, cameraNames[i], true, cameraMode == i);
        cameras.addSeparator();
        cameras.addItem (1000, "Leave the room");
        m.addSubMenu (juce::String ("Camera: ") + cameraNames[cameraMode], cameras);
        m.addItem (1100, "Invert vertical drag", true, invertVerticalDrag);
        m.addSeparator();
    }
    // The caption clamps the setting because it indexes scopeNames; the submenu gets the raw value
    // and ticks nothing if it is out of range.
    m.addSubMenu (juce::String ("Track shapes: ") + scopeNames[juce::jlimit (0, 2, rangeSetting)], scopeMenu (700, rangeSetting));
    m.addSubMenu (juce::String ("Frequency bars: ") + scopeNames[juce::jlimit (0, 2, bandSetting)], scopeMenu (600, bandSetting));
    m.addSeparator();
    m.addSectionHeader ("Analysis (test knobs)");

    auto seconds = [] (double s) { return juce::String (s, 2) + " s"; };
    // At 48000 Hz an interval of 2048 frames reads 42.7 ms.
    auto millis = [sr] (int frames) { return juce::String (frames * 1000.0 / sr, 1) + " ms"; };

    juce::PopupMenu smoothing;
    for (int k = 0; k < 7; ++k)
        smoothing.addItem (100 + k, withDefaultMark (seconds (smoothingChoices[k]), k == 3), true,
                           same (smoothingChoices[k], a.smoothingSeconds));
    m.addSubMenu ("Smoothing: " + seconds (a.smoothingSeconds), smoothing);

    juce::PopupMenu interval;
    for (int k = 0; k < 5; ++k)
        interval.addItem (200 + k, withDefaultMark (millis (intervalChoices[k]), k == 3), true, intervalChoices[k] == updateInterval);
    m.addSubMenu ("Update interval: " + millis (updateInterval), interval);

    juce::PopupMenu timeout;
    for (int k = 0; k < 5; ++k)
        timeout.addItem (800 + k, withDefaultMark (seconds (timeoutChoices[k]), k == 0), true,
                         same (timeoutChoices[k], a.silenceTimeoutSeconds));
    m.addSubMenu ("Silence timeout: " + seconds (a.silenceTimeoutSeconds), timeout);

    juce::PopupMenu threshold;
    for (int k = 0; k < 6; ++k)
        threshold.addItem (900 + k, withDefaultMark (juce::String ((int)thresholdChoices[k]) + " dBFS", k == 1), true,
                           same (thresholdChoices[k], a.silenceThresholdDb));
    m.addSubMenu ("Silence threshold: " + juce::String (juce::roundToInt (a.silenceThresholdDb)) + " dBFS", threshold);

    juce::PopupMenu bands;
    for (int k = 0; k < 4; ++k)
        bands.addItem (300 + k, withDefaultMark ("1/" + juce::String (bandChoices[k]) + " octave", k == 2), true,
                       bandChoices[k] == a.bandsPerOctave);
    m.addSubMenu ("Frequency resolution: 1/" + juce::String (a.bandsPerOctave) + " octave", bands);

    juce::PopupMenu window;
    for (int k = 0; k < 4; ++k)
    {
        // Window lengths run from 1024 to 8192 frames, orders 10 to 13. The id is 400 plus the
        // order, and the label's Hz is the bin spacing: 48000 / 4096 gives 11.7 Hz.
        const int frames = 1 << (10 + k);
        window.addItem (410 + k, withDefaultMark (juce::String (frames) + " (" + juce::String (sr / frames, 1) + " Hz)", k == 2),
                        true, windowOrder == 10 + k);
    }
    m.addSubMenu ("Analysis window: " + juce::String (1 << windowOrder), window);

    m.addSeparator();
    m.addItem (500, "Reset analysis settings");
    return m;
}

void VisualMixerPanel::showAnalysisSettingsMenu (juce::Point<int> screenPoint)
{
    Safe safe (this);
    makeAnalysisSettingsMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}), [safe] (int result) {
            if (safe != nullptr && result != 0)
                safe->handleAnalysisSettingsResult (result);
        });
}

// Drops the track analyses, the analyzer's state and the master frames gathered so far, so that
// nothing measured under the old settings is mixed with the new. Callers change the settings
// first, because the generation noted here must be the one after the change.
void VisualMixerPanel::resetAnalysis()
{
    analysisSettingsSeen = V::mixAnalysisSettingsGeneration();
    trackAnalyses.clear();
    analyzer.reset();
    masterWindowLeft.clear();
    masterWindowRight.clear();
    pendingFrames = 0;
    updateAnalysisTaps (isShowing());
    repaint();
}

// Handles two kinds of result. Bars, shapes, camera and drag direction concern the display and
// return early, keeping the analysis; the rest fall through the chain below to resetAnalysis.
void VisualMixerPanel::handleAnalysisSettingsResult (int result)
{
    if (result <= 0)
        return;
    if (result >= 600 && result <= 799)
    {
        auto& setting = result < 700 ? bandSetting : rangeSetting;
        // For example, 701 sets rangeSetting to 1 and 602 sets bandSetting to 2.
        const int value = juce::jlimit (0, 2, result - (result < 700 ? 600 : 700));
        if (value != setting)
        {
            setting = value;
            repaint();
        }
        return;
    }
    if (result >= 1000 && result <= 1099)
    {
        setCameraMode (result - 1000);
        return;
    }
    if (result == 1100)
    {
        invertVerticalDrag = !invertVerticalDrag;
        return;
    }
    // In this chain the id less its base indexes the choice table, except for the window: there
    // 412 less 400 is the order itself, 12, and orders above 13 are held at 13.
    if (result >= 100 && result <= 106)
        V::setSmoothingSeconds (smoothingChoices[result - 100]);
    else if (result >= 200 && result <= 204)
        updateInterval = intervalChoices[result - 200];
    else if (result >= 300 && result <= 303)
        V::setBandsPerOctave (bandChoices[result - 300]);
    else if (result >= 400 && result <= 409)
        windowOrder = 10;
    else if (result >= 410 && result <= 499)
        windowOrder = std::min (result - 400, 13);
    else if (result == 500)
    {
        V::resetMixAnalysisSettings();
        // These two live in the panel, so the reset of the shared settings does not cover them.
        // They must agree with the choices marked as default in the menu: interval entry 3 and
        // window entry 2, 4096 frames.
        updateInterval = 2048;
        windowOrder = 12;
    }
    else if (result >= 800 && result <= 804)
        V::setSilenceTimeoutSeconds (timeoutChoices[result - 800]);
    else if (result >= 900 && result <= 905)
        V::setSilenceThresholdDb (thresholdChoices[result - 900]);
    resetAnalysis();
}

// Unlike the other menus, these items carry their own actions, so showViewMenu passes no result
// callback. Each action tests the safe pointer itself, as the panel may be gone when it runs.
juce::PopupMenu VisualMixerPanel::makeViewMenu()
{
    juce::PopupMenu m;
    Safe safe (this);
    const char* views[] = {"Volume plot", "Room: Front", "Room: Top", "Room: Side", "Room: Orbit"};
    for (int i = 0; i < 5; ++i)
        m.addItem (views[i], true, cameraMode == i, [safe, i] { if (safe) safe->setCameraMode (i); });
    m.addSeparator();
    // The state is read again on the click, so the toggle acts on what holds then and not on what
    // was ticked when the menu was built.
    m.addItem ("Show ghosts", true, areGhostsShown(), [safe] { if (safe) safe->setGhostsShown (!safe->areGhostsShown()); });
    m.addItem ("Show pan energy", true, panEnergyShown, [safe] { if (safe) safe->setPanEnergyShown (!safe->panEnergyShown); });
    // Disabled while no track has a width override; the second flag is the tick, which this action
    // does not use.
    m.addItem ("Reset all widths", !widthOverrides.empty(), false, [safe] { if (safe) safe->resetAllWidths(); });
    return m;
}

void VisualMixerPanel::showViewMenu (juce::Point<int> screenPoint)
{
    makeViewMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}));
}

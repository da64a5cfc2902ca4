// What the visual mixer says under the pointer: a track's measurement in
// the room, and what each chip and the width row do.
#include "mixer/visual/VisualMixerPanel.h"

#include <cmath>

// Fewer decimals as the value grows: 440 gives "440 Hz", 2500 gives "2.5 kHz", 12400 gives "12
// kHz".
juce::String VisualMixerPanel::formatFrequency (float hz)
{
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    if (hz < 10000.0f)
        return juce::String (hz / 1000.0f, 1) + " kHz";
    return juce::String (juce::roundToInt (hz / 1000.0f)) + " kHz";
}

// Used for the room's tooltip, which adds the level and the mouse hints. Without a valid
// measurement the text ends after the notice, so no figures are shown that were not measured.
juce::String VisualMixerPanel::trackInfoText (const ChannelVM& c) const
{
    auto text = c.name + "\n";
    const auto* slot = findTrackAnalysis (c.trackId);
    if (slot == nullptr || !slot->displayed.valid)
        return text + "No signal yet - play the song to measure this track.";
    const auto& a = slot->displayed;
    text << "Centre " << formatFrequency (a.centroidHz) << "  (" << formatFrequency (a.lowHz) << " - " << formatFrequency (a.highHz)
         << ")\nWidth " << juce::roundToInt (a.width * 100.0f) << "%";
    // A stale slot still holds valid figures, so they are shown with this note rather than hidden.
    if (slot->stale)
        text << "\nNo signal right now - showing the last measurement.";
    if (a.lowEndOffCentre)
        text << "\nLow end is off-centre: keep bass below 150 Hz in the middle of the mix.";
    return text;
}

juce::String VisualMixerPanel::getTooltip() { return tooltipAt (getMouseXYRelative().toFloat()); }

// The first area that contains the point wins. An empty string means there is nothing to say
// there.
juce::String VisualMixerPanel::tooltipAt (juce::Point<float> p)
{
    const ModelPin pin (*this);
    // Each path in here returns, so the chips and the width row below are looked up only when
    // cameraMode is 0.
    if (cameraMode > 0)
    {
        if (modeChipBounds().toFloat().contains (p))
            return "Room view: pan, frequency and depth at once, with louder tracks standing nearer. Click to change the camera.";
        // A null channel means no puck is under the pointer, and the general hint below applies.
        if (const auto* c = channelOf (roomPuckAt (p)))
        {
            auto text = trackInfoText (*c);
            // Checked again because trackInfoText also returns a text for a track without a
            // measurement, and the level would then mean nothing.
            if (const auto* slot = findTrackAnalysis (c->trackId); slot != nullptr && slot->displayed.valid)
                text << "\nLevel " << juce::String (slot->displayed.levelDb, 1) << " dB (louder tracks stand nearer)";
            return text + "\nClick to select. Drag the room to turn it.";
        }
        return "Drag to turn the room. Right-click for the camera and the drag direction.";
    }
    if (widthRowBounds().toFloat().contains (p))
        return "Track width override\nMixes the selected track toward mono at its own pan position. Temporary: it is not saved with the "
               "project, and exports are unaffected.";
    if (resetChipBounds().toFloat().contains (p))
        return "Reset overrides";
    if (panEnergyChipBounds().toFloat().contains (p))
        return "Show or hide the pan energy curve: how much of the master's energy sits at each pan position.";
    return {};
}

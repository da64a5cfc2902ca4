// The two buttons under the last row of the track-info column.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"
#include "theme/ResourceImages.h"
#include "widgets/CommandShortcuts.h"
#include "theme/ThemePalette.h"

namespace Arr = Virodad::Arrangement;

TracksArrangementPanel::TracksInfoContent::TracksInfoContent (TracksArrangementPanel& p) : panel (p)
{
    // An opaque component must fill its whole area when it paints, since JUCE does not draw what
    // lies behind it.
    setOpaque (true);
    addTrackButton.setColour (juce::TextButton::buttonColourId, ThemePalette::instance().app.trackButtons.addBg);
    addTrackButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    addTrackButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    Virodad::setCommandIdProperty (addTrackButton, "arrangement.addTrack");
    addTrackButton.setTooltip (TRANS ("Add track..."));
    addTrackButton.onClick = [this]
    {
        if (panel.onIntent)
            panel.send (Arr::ShowAddTrackDialogIntent{});
    };
    addAndMakeVisible (addTrackButton);

    presetButton.setSourceImage (Virodad::loadResourceImage ("rack_chain.png"), {0.7f, juce::Colours::transparentBlack},
                                 {1.0f, juce::Colours::transparentBlack}, {1.0f, juce::Colours::white.withAlpha (0.2f)});
    presetButton.setTooltip (TRANS ("Load preset..."));
    // The preset list is read at the click, so presets saved since the panel was built are in it.
    presetButton.onClick = [this]
    { panel.showTrackPresetPickerForNewTrack (presetButton.getScreenBounds(), Virodad::TrackPresetManager::listPresets()); };
    addAndMakeVisible (presetButton);
}

void TracksArrangementPanel::TracksInfoContent::placeRowButtons (int rowsBottom)
{
    // Kept so that later code can tell which row bottom the buttons were placed for.
    buttonsRowsBottom = rowsBottom;
    const int width = getWidth(), y = rowsBottom + 6;
    // At most 60 px wide with 6 px free on either side: width 200 gives 60 and width 40 gives 28.
    // Below 13 px nothing would remain, so the width is 0.
    const int addWidth = width < 13 ? 0 : std::min (60, width - 12);
    addTrackButton.setBounds ((width - addWidth) / 2, y, addWidth, 24);
    // Shown only with 6 px to spare after the add button.
    const int presetX = width - 30;
    // With width 131 the add button ends at 95 and the preset button starts at 101, so it just
    // fits. With 130 it would start at 100 and is hidden.
    const bool presetFits = presetX >= addTrackButton.getRight() + 6;
    presetButton.setBounds (presetX, y, presetFits ? 24 : 0, 24);
    presetButton.setVisible (presetFits);
    presetButton.refreshIconImages();
}

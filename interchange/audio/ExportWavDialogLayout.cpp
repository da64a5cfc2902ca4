/*
 * Lays out the export dialog from top to bottom and works out the height it asks for. resized()
 * first calls updateOutputDescription(), which shows or hides the format-dependent controls and
 * writes the output text, then cuts rows from one shrinking rectangle through take().
 * preferredHeight() holds the room for these rows as fixed numbers, so a gap or row height changed
 * in resized() has to be carried over there by hand.
 */
#include "interchange/audio/ExportWavDialog.h"

#include "Common/MasterLayout.h"
#include "engine/HostAudioProcessor.h"
#include "engine/master/MasterLayoutTable.h"
#include "widgets/ThemedDialog.h"

namespace
{
constexpr int listMaxHeight = 168;
constexpr int labelWidth = 110;
constexpr int boxWidth = 140;

// Shrinks the caller's area by the gap and the row. When too little height is left, the row comes
// back shorter, down to zero, instead of running past the bottom.
juce::Rectangle<int> take (juce::Rectangle<int>& area, int gap, int height)
{
    area.removeFromTop (juce::jmin (gap, area.getHeight()));
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
} // namespace

int ExportWavDialog::trackListHeight() const
{
    // Two boxes share a row, rounded up: 5 boxes give (5 + 1) / 2 = 3 rows, or 72 pixels. An empty
    // list still takes one row.
    const int rows = juce::jmax (1, (trackList.boxes.size() + 1) / 2);
    return rows * 24;
}

int ExportWavDialog::preferredHeight() const
{
    // The 69 pixels between 454 and 523 are the extra rows resized() places for separate tracks,
    // 18 + 24 + (4 + 20) + 3. The list comes on top of that, up to listMaxHeight.
    int height = separateTracksButton.getToggleState() ? 523 + juce::jmin (trackListHeight(), listMaxHeight) : 454;
    if (formatIndex() == 2 && cloudPreviewAvailable)
        height += 36;
    if (exporting)
        height += 80;
    return height;
}

void ExportWavDialog::updateOutputDescription()
{
    const bool mp3 = formatIndex() == 2;
    bitDepthLabel.setVisible (!mp3);
    bitDepthBox.setVisible (!mp3);
    ditherButton.setVisible (!mp3 && bitDepthBox.getSelectedId() != 32);
    mp3BitrateLabel.setVisible (mp3);
    mp3BitrateBox.setVisible (mp3);
    cloudPreviewButton.setVisible (mp3 && cloudPreviewAvailable);

    const auto& layout = Virodad::masterLayoutInfo (Virodad::sanitizeMasterLayout (engine.masterLayoutId));
    const juce::String name (layout.name);
    const bool surround = layout.id != 0;
    const bool showFold = surround && !mp3;
    foldBox.setVisible (showFold);
    if (showFold)
        foldBox.changeItemText (1, "Surround " + name + " (" + juce::String (layout.channelCount) + " ch)");

    // MP3 is tested before the fold box, so a fold chosen earlier for another format has no effect
    // on the text while that box is hidden.
    juce::String text;
    if (!surround)
        text = "Output: Stereo (2 ch)";
    else if (mp3)
        text = "Output: Stereo downmix (2 ch) - from " + name;
    else if (foldBox.getSelectedId() == 2)
        text = "Output: Stereo fold (2 ch) - from " + name;
    else if (foldBox.getSelectedId() == 3)
        text = "Output: Binaural (2 ch) - from " + name;
    else
        text = "Output: " + name + " (" + juce::String (layout.channelCount) + " ch)";
    descriptionLabel.setText (text, juce::dontSendNotification);
}

void ExportWavDialog::resized()
{
    // Has to run before the rows are placed: the fold box's visibility, set in there, decides how
    // much width the description gets.
    updateOutputDescription();
    const auto inner = getLocalBounds().reduced (20);
    Virodad::ThemedDialog::layoutButtonRow (inner, renderButton, &cancelButton);
    auto area = inner;

    auto row = take (area, 0, 22);
    outputLabel.setBounds (row.removeFromLeft (90));
    browseButton.setBounds (row.removeFromRight (78));
    pathEditor.setBounds (row.withTrimmedRight (10));

    exportLabel.setBounds (take (area, 10, 20));
    masterMixButton.setBounds (take (area, 5, 24).withTrimmedLeft (20));
    separateTracksButton.setBounds (take (area, 3, 24).withTrimmedLeft (20));
    if (separateTracksButton.getToggleState())
    {
        stemsNoteLabel.setBounds (take (area, 0, 18).withTrimmedLeft (40));
        stemsSubfolderButton.setBounds (take (area, 0, 24).withTrimmedLeft (40));
        row = take (area, 4, 20).withTrimmedLeft (20);
        selectNoneButton.setBounds (row.removeFromRight (54));
        row.removeFromRight (6);
        selectAllButton.setBounds (row.removeFromRight (54));
        tracksLabel.setBounds (row.withTrimmedRight (10));
        const int listHeight = trackListHeight();
        trackViewport.setBounds (take (area, 3, juce::jmin (listHeight, listMaxHeight)).withTrimmedLeft (20));
        // Room for the scroll bar is taken off only when the list overflows: 14 boxes make 7 rows,
        // exactly 168, and need none, while 15 make 192. The viewport needs its bounds before its
        // width is read.
        const int scrollBar = listHeight > listMaxHeight ? trackViewport.getScrollBarThickness() : 0;
        trackList.setSize (juce::jmax (1, trackViewport.getWidth() - scrollBar), listHeight);
    }

    rangeLabel.setBounds (take (area, 10, 20));
    completeSongButton.setBounds (take (area, 5, 24).withTrimmedLeft (20));
    selectionButton.setBounds (take (area, 3, 24).withTrimmedLeft (20));

    row = take (area, 10, 28);
    formatLabel.setBounds (row.removeFromLeft (labelWidth));
    formatBox.setBounds (row.removeFromLeft (boxWidth));

    row = take (area, 8, 28);
    channelsLabel.setBounds (row.removeFromLeft (labelWidth));
    if (foldBox.isVisible())
    {
        foldBox.setBounds (row.removeFromLeft (200));
        row.removeFromLeft (12);
    }
    descriptionLabel.setBounds (row);

    row = take (area, 8, 28);
    sampleRateLabel.setBounds (row.removeFromLeft (labelWidth));
    sampleRateBox.setBounds (row.removeFromLeft (boxWidth));

    row = take (area, 8, 28);
    // The bit depth and MP3 bitrate controls share these two places, since just one pair is
    // visible at a time.
    const auto labelPlace = row.removeFromLeft (labelWidth);
    const auto boxPlace = row.removeFromLeft (boxWidth);
    bitDepthLabel.setBounds (labelPlace);
    bitDepthBox.setBounds (boxPlace);
    mp3BitrateLabel.setBounds (labelPlace);
    mp3BitrateBox.setBounds (boxPlace);
    row.removeFromLeft (12);
    ditherButton.setBounds (row.removeFromLeft (150));

    realtimeButton.setBounds (take (area, 8, 24).withTrimmedLeft (20));
    if (formatIndex() == 2 && cloudPreviewAvailable)
    {
        cloudPreviewButton.setBounds (take (area, 8, 24).withTrimmedLeft (20));
        take (area, 12, 0);
    }
    if (exporting)
    {
        progressLabel.setBounds (take (area, 0, 20));
        progressBar.setBounds (take (area, 5, 20));
        timeLabel.setBounds (take (area, 5, 20));
    }
}

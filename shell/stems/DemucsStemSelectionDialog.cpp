/*
 * Builds a modal form of four stem toggles and a quality box, and hands the choice to onConfirm.
 * The note under the quality box depends on two inputs, the selected quality and the cache flags,
 * so a change to either one runs refreshInformation(). Confirming closes the window with result 1
 * before the callback runs; cancelling closes it with 0 and calls nothing.
 */
#include "shell/stems/DemucsStemSelectionDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"

DemucsStemSelectionDialog::DemucsStemSelectionDialog()
{
    const auto& p = ThemePalette::instance();
    heading.setText ("Choose stems to extract", juce::dontSendNotification);
    heading.setFont (juce::Font (15.0f, juce::Font::bold));
    description.setText ("Stem separation will render separate WAV files for the selected stems.", juce::dontSendNotification);
    qualityLabel.setText ("Quality:", juce::dontSendNotification);
    information.setFont (juce::Font (11.0f));
    for (auto* l : {&heading, &description, &qualityLabel, &information})
    {
        l->setColour (juce::Label::textColourId, l == &information ? p.text.muted : p.text.bright);
        addAndMakeVisible (*l);
    }
    vocals.setTooltip ("Separate the vocals into their own track.");
    drums.setTooltip ("Separate the drums into their own track.");
    bass.setTooltip ("Separate the bass into its own track.");
    instruments.setTooltip ("Separate everything else into its own track.");
    // Only the vocals are ticked when the dialog opens; the user adds the rest.
    vocals.setToggleState (true, juce::dontSendNotification);
    for (auto* t : {&vocals, &drums, &bass, &instruments})
        addAndMakeVisible (*t);
    quality.addItem ("Fast", 1);
    quality.addItem ("Best quality (~4x slower)", 2);
    // Item ids start at 1 because a ComboBox reserves 0 for no selection. Id 2 is what
    // currentSelection() and refreshInformation() test for best quality. This initial choice is
    // silent, so the constructor fills the note itself further down.
    quality.setSelectedId (1, juce::dontSendNotification);
    quality.setTooltip ("Higher quality separates more cleanly but takes longer to run.");
    quality.onChange = [this] { refreshInformation(); };
    addAndMakeVisible (quality);
    Virodad::ThemedDialog::setupPrimaryButton (*this, extractButton, "Extract", {}, [this] { confirm(); });
    Virodad::ThemedDialog::setupSecondaryButton (*this, cancelButton, "Cancel", {},
                                                 [this]
                                                 {
                                                     if (auto* w = findParentComponentOfClass<juce::DialogWindow>())
                                                         w->exitModalState (0);
                                                 });
    addAndMakeVisible (extractButton);
    addAndMakeVisible (cancelButton);
    refreshInformation();
    // Setting the size runs resized(), so it comes after the children are set up.
    setSize (440, 300);
}

DemucsStemSelectionDialog::Selection DemucsStemSelectionDialog::currentSelection() const
{
    return {vocals.getToggleState(), drums.getToggleState(), bass.getToggleState(), instruments.getToggleState(),
            quality.getSelectedId() == 2};
}

void DemucsStemSelectionDialog::confirm()
{
    const auto s = currentSelection();
    // With nothing ticked the dialog stays open and both buttons remain usable.
    if (! s.vocals && ! s.drums && ! s.bass && ! s.instruments)
        return;
    // Disabled before closing so that a second click cannot confirm again.
    extractButton.setEnabled (false);
    cancelButton.setEnabled (false);
    // Closing may delete this dialog: the callback is kept first.
    auto callback = onConfirm;
    if (auto* w = findParentComponentOfClass<juce::DialogWindow>())
        w->exitModalState (1);
    // Only the locals s and callback are used from here on, since members may be gone. The
    // callback also runs when no DialogWindow was found.
    if (callback)
        callback (s);
}

void DemucsStemSelectionDialog::setModelCacheFlags (int fast, int best)
{
    fastCached = fast;
    bestCached = best;
    refreshInformation();
}

void DemucsStemSelectionDialog::refreshInformation()
{
    const bool best = quality.getSelectedId() == 2;
    // With flags fast 1 and best 0, switching from Fast to Best quality changes the note from
    // already downloaded to a first-use download of ~300 MB.
    const int flag = best ? bestCached : fastCached;
    const juce::String size = best ? "~300 MB" : "~80 MB";
    information.setText (flag < 0    ? juce::String ("Checking whether the model is already downloaded...")
                         : flag == 1 ? juce::String ("Model already downloaded - no extra download needed.")
                                     : "First use downloads the model (" + size + ", one time).",
                         juce::dontSendNotification);
}

void DemucsStemSelectionDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().dialog.background);
}

void DemucsStemSelectionDialog::resized()
{
    auto area = getLocalBounds().reduced (18);
    // Takes the next strip from the top, cut to the height that is left, so rows in a short window
    // shrink to nothing instead of overlapping.
    const auto take = [&area] (int h) { return area.removeFromTop (std::min (h, area.getHeight())); };
    heading.setBounds (take (26));
    description.setBounds (take (22));
    take (8);
    for (auto* t : {&vocals, &drums, &bass, &instruments})
        t->setBounds (take (24));
    take (8);
    auto row = take (26);
    qualityLabel.setBounds (row.removeFromLeft (66));
    quality.setBounds (row);
    information.setBounds (take (20));
    take (6);
    // At 440 x 300 the margins leave 264 pixels of height and the rows above use 212, so the
    // buttons get 52.
    Virodad::ThemedDialog::layoutButtonRow (area, extractButton, &cancelButton);
}

// The piano roll's singing controls and lyrics row: built, kept hidden and
// disabled, and still carrying the clip's voice and texts, so the voice box
// follows the clip and nothing sung is ever shown on the roll.

#include "editors/PianoRollContainer.h"

#include "engine/TrackContent.h"
#include "instruments/SingerVoiceChoices.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad
{
namespace
{
// The range test comes first and short-circuits, so a kind outside 0 to 2 counts as unavailable
// and never indexes the array.
bool kindAvailable (const std::array<bool, 3>& available, int kind)
{
    return kind >= 0 && kind < (int) available.size() && available[(size_t) kind];
}

int kindOfVoice (const juce::String& id)
{
    for (const auto& voice : singerVoiceChoices())
        if (voice.id == id)
            return voice.kind;
    return SingerVoiceChoice::voiceBank; // unknown ids count as voice-bank voices
}
} // namespace

// The one list that building and refreshing both walk. A singing control left out of it would be
// neither added as a child nor hidden and disabled with the rest. The lyrics viewport is handled
// apart from it.
std::vector<juce::Component*> PianoRollContainer::getSingingControls()
{
    return {&singingToggle, &voiceLabel,   &voiceCombo,   &lyricsLabel,      &lyricsEditor,      &advancedToggle,
            &phonesLabel,   &phonesEditor, &renderStatus, &autoRenderButton, &createSampleButton};
}

void PianoRollContainer::buildSingingControls()
{
    for (auto* c : getSingingControls())
    {
        c->setEnabled (false);
        addChildComponent (*c); // the piano roll never shows lyrics
    }
    // Dropping the saturation keeps only the brightness, which gives a neutral grey.
    const auto placeholder = juce::Colour (0xff667788).withSaturation (0.0f);
    lyricsEditor.setTextToShowWhenEmpty ("Type lyrics normally; _ extends the previous note", placeholder);
    phonesEditor.setTextToShowWhenEmpty ("Auto-filled from lyrics when opened", placeholder);
    styleSingingControls();
    // The false leaves ownership of lyricsBar with the container, so the viewport does not delete
    // it.
    lyricsViewport.setViewedComponent (&lyricsBar, false);
    lyricsViewport.setScrollBarsShown (false, false);
    addChildComponent (lyricsViewport); // hidden until something shows lyrics, which nothing does
    fillVoiceBox();
    refreshSingingControls();
}

// Again at every theme change.
void PianoRollContainer::styleSingingControls()
{
    const auto& palette = ThemePalette::instance();
    for (auto* label : {&voiceLabel, &lyricsLabel, &phonesLabel})
        label->setColour (juce::Label::textColourId, palette.app.toolbar.labelText);
    for (auto* editor : {&lyricsEditor, &phonesEditor})
    {
        // The shared dialog style goes on first, so that the font and colours set below win over
        // whatever it sets.
        ThemedDialog::styleTextEditor (*editor, false);
        // This restyles text already in the editor too, which matters when a theme change comes
        // while lyrics are loaded.
        editor->applyFontToAllText (juce::Font (11.0f));
        const auto text = palette.dialog.titleText.withSaturation (0.0f).brighter (0.35f);
        editor->setColour (juce::TextEditor::textColourId, text);
        editor->setColour (juce::TextEditor::highlightedTextColourId, text);
        editor->setColour (juce::TextEditor::outlineColourId, palette.accent.primary);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.primary);
        editor->setColour (juce::TextEditor::highlightColourId, palette.accent.primary.darker (0.25f));
    }
}

// Rebuilds the box and the map from item id to voice id together, since the combo itself stores
// only numbers. Ids start at 1 because JUCE keeps 0 for "nothing selected".
void PianoRollContainer::fillVoiceBox()
{
    voiceCombo.clear (juce::dontSendNotification);
    voiceIds.clear();
    int itemId = 1;
    for (const auto& voice : singerVoiceChoices())
    {
        voiceCombo.addItem (voice.label, itemId);
        voiceCombo.setItemEnabled (itemId, kindAvailable (voiceKindAvailable, voice.kind));
        voiceIds[itemId++] = voice.id;
    }
    // An empty id selects the default voice, so a refill loses the earlier choice, and a caller
    // that wants it back must select it again.
    selectSingerVoice ({});
}

// Only records the flag, ignoring a kind out of range. The box items follow at
// refreshVoiceAvailability() and the tooltip at refreshSingingControls().
void PianoRollContainer::setVoiceKindAvailable (int kind, bool available)
{
    if (kind >= 0 && kind < (int) voiceKindAvailable.size())
        voiceKindAvailable[(size_t) kind] = available;
}

// Changes the enabled state of the items in place, so the current selection survives, unlike with
// fillVoiceBox().
void PianoRollContainer::refreshVoiceAvailability()
{
    for (const auto& [itemId, voiceId] : voiceIds)
        voiceCombo.setItemEnabled (itemId, kindAvailable (voiceKindAvailable, kindOfVoice (voiceId)));
}

juce::String PianoRollContainer::defaultSingerVoice() const
{
    return voiceKindAvailable[SingerVoiceChoice::voiceBank] ? "tiger_fresh" : "robot";
}

// Falls back in steps: the trimmed id asked for, then the default voice, then the first item in
// the box. Availability is not checked for the voice asked for, so a clip can keep one whose kind
// is missing at present. No change notification is sent, so loading a clip does not look like a
// choice by the user.
void PianoRollContainer::selectSingerVoice (const juce::String& voiceId)
{
    // Nothing can be selected until fillVoiceBox() has added the items.
    if (voiceCombo.getNumItems() == 0)
        return;
    const auto itemOf = [this] (const juce::String& id)
    {
        for (const auto& [itemId, mapped] : voiceIds)
            if (mapped == id)
                return itemId;
        // 0 is never a real item id, so it can stand for "not found" in the fallbacks below.
        return 0;
    };
    const auto target = voiceId.trim().isNotEmpty() ? voiceId.trim() : defaultSingerVoice();
    auto item = itemOf (target);
    if (item == 0)
        item = itemOf (defaultSingerVoice());
    if (item == 0)
        item = voiceCombo.getItemId (0);
    voiceCombo.setSelectedId (item, juce::dontSendNotification);
}

// Returns the voice the box shows, which after a fallback may differ from the one last asked for.
// With nothing selected the id is 0, which has no entry in the map, and the result is empty.
juce::String PianoRollContainer::getSelectedSingerVoice() const
{
    const auto found = voiceIds.find (voiceCombo.getSelectedId());
    return found != voiceIds.end() ? found->second : juce::String();
}

// The text is kept in either case but serves as a tooltip only while the singer is unavailable.
void PianoRollContainer::setSingerStatus (bool available, const juce::String& text)
{
    singerAvailable = available;
    singerUnavailableText = text;
    refreshSingingControls();
}

void PianoRollContainer::showSingerRenderNotice (bool active, const juce::String& text)
{
    // Worked out before the flag is overwritten. Only the step from rendering to not rendering
    // refreshes the lyrics; repeated progress notices just change the button text.
    const bool ended = rendering && ! active;
    rendering = active;
    renderProgressText = text;
    refreshSingingControls();
    if (ended)
        refreshLyricDisplay();
}

// Derives texts, tooltips and states afresh from the stored flags, so it can run at any time and
// must run after a change to the singer, the render state, the render mode or the voice kinds.
void PianoRollContainer::refreshSingingControls()
{
    const auto unavailable = singerAvailable ? juce::String() : singerUnavailableText;
    for (auto* c : std::initializer_list<juce::SettableTooltipClient*>{&singingToggle, &lyricsEditor, &advancedToggle,
                                                                        &phonesEditor, &renderStatus})
        c->setTooltip (unavailable);
    const bool voiceBankReady = voiceKindAvailable[SingerVoiceChoice::voiceBank];
    // A missing singer outranks a missing voice bank, as without the singer no voice can be used.
    voiceCombo.setTooltip (! singerAvailable ? singerUnavailableText : voiceBankReady ? juce::String() : voiceUnavailableText);

    if (rendering)
        autoRenderButton.setButtonText (renderProgressText.isNotEmpty() ? renderProgressText : juce::String ("Rendering..."));
    else
        autoRenderButton.setButtonText (renderMode == 0 ? "Auto Render" : renderMode == 1 ? "Render Singing" : "Render Selected");
    // Auto mode dims its caption because the button then names a state more than an action.
    // withAlpha sets the alpha instead of scaling it, so repeated refreshes fade it no further;
    // removing the colour hands it back to the look and feel.
    if (renderMode == 0 && ! rendering)
        autoRenderButton.setColour (juce::TextButton::textColourOffId,
                                    getLookAndFeel().findColour (juce::TextButton::textColourOffId).withAlpha (0.45f));
    else
        autoRenderButton.removeColour (juce::TextButton::textColourOffId);
    if (singerAvailable)
    {
        autoRenderButton.setTooltip (renderMode == 0 ? "Auto mode: clips with lyrics render in the background as you edit; the arrow changes mode"
                                                     : "Render the singing to audio; the arrow picks the render mode");
        createSampleButton.setTooltip ("Create an audio track from the rendered singing");
    }
    else
    {
        autoRenderButton.setTooltip (singerUnavailableText);
        createSampleButton.setTooltip (singerUnavailableText);
    }

    // All of them stay hidden; all but the lyrics toggle stay disabled, and
    // it is enabled only while a notes clip is shown with the singer there.
    for (auto* c : getSingingControls())
    {
        c->setEnabled (false);
        c->setVisible (false);
    }
    // Has to come after the loop, which has just disabled this toggle along with the others.
    singingToggle.setEnabled (singerAvailable && roll.contentId != 0);
}

void PianoRollContainer::refreshLyricDisplay()
{
    roll.setLyrics ({});
    renderStatus.setText ("No notes in clip.", juce::dontSendNotification);
}

void PianoRollContainer::resetLyricsRange()
{
    // A negative first marks "no range". This is read before the reset because the editor needs
    // reloading only if a range was in force.
    const bool wasSet = lyricsRange.first >= 0;
    lyricsRange = {-1, 0};
    // An editor with keyboard focus is left alone, so that text being typed is not overwritten.
    if (! wasSet || lyricsEditor.hasKeyboardFocus (true) || ! showsNotesClip())
        return;
    // The lookup callback may be unset and may find no clip; in both cases the editor keeps its
    // text.
    if (const auto* clip = findTrackContent ? findTrackContent (contentId) : nullptr)
        lyricsEditor.setText (clip->singerLyrics, juce::dontSendNotification);
}

void PianoRollContainer::hideLyricsRow()
{
    lyricsBar.setItems ({});
    lyricsBar.repaint();
    lyricsViewport.setVisible (false);
}
} // namespace Virodad

/*
 * Builds the welcome dialog from quick settings whose hooks write every call into a string list,
 * then works its controls and compares that list, including its order. Stored values must only
 * preselect controls, while user changes must reach the hooks. The colour strip and the whole
 * dialog are also painted into images, and the "Let's go!" button is checked for colours and
 * position.
 */
#include "dialogs/WelcomeDialog.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::WelcomeDialogContent;

// The hooks capture this object's address, so a Record must outlive the dialog built from make()
// and must not be moved.
struct Record
{
    juce::StringArray calls;
    WelcomeDialogContent::QuickSettings make()
    {
        WelcomeDialogContent::QuickSettings q;
        q.interaction.activePreset = "virodad";
        q.onInteractionChanged = [this] (const auto& p) { calls.add ("interaction " + p.activePreset); };
        q.onPlayheadClickSeekModeChanged = [this] (int m) { calls.add ("seek " + juce::String (m)); };
        q.onStopPlayheadModeChanged = [this] (int m) { calls.add ("stop " + juce::String (m)); };
        q.onTypingKeyboardLayoutChanged = [this] (int l) { calls.add ("layout " + juce::String (l)); };
        q.onKeyBindingRequested = [this] (const juce::String& c, const juce::KeyPress& k)
        { calls.add (c + "=" + k.getTextDescription()); };
        q.onUiScaleChanged = [this] (float f) { calls.add ("scale " + juce::String (f, 2)); };
        q.onColourThemeChanged = [this] (const juce::String& t) { calls.add ("theme " + t); };
        q.onLanguageChanged = [this] (const juce::String& l) { calls.add ("language " + l); };
        // Whatever the theme, five equal colours, so that a painted strip can be checked for plain
        // red.
        q.getColourThemeColours = [] (const juce::String&)
        { return std::vector<juce::Colour> (5, juce::Colours::red); };
        return q;
    }
};

TEST (WelcomeDialog, StoredValuesSelectWithoutCallingHooks)
{
    Record r;
    auto q = r.make();
    // Each stored value is off in its own way: an unknown preset leaves nothing selected, the
    // theme name matches regardless of case, an unknown language falls back to English, and a
    // scale of 3.0 is held at the slider's 200 percent.
    q.interaction.activePreset = "unknown";
    q.colourThemeName = "inferno COAST";
    q.language = "Klingon";
    q.uiScale = 3.0f;
    WelcomeDialogContent d ("Virodad first-time Setup", std::move (q));
    EXPECT_EQ (d.getWidth(), 660);
    EXPECT_EQ (d.getHeight(), 342);
    EXPECT_EQ (d.dawBox().getSelectedId(), 0);
    EXPECT_EQ (d.themeBox().getText(), "Inferno Coast");
    EXPECT_EQ (d.languageBox().getText(), "English");
    EXPECT_EQ (d.scaleSlider().getValue(), 200.0);
    EXPECT_TRUE (r.calls.isEmpty());
    EXPECT_EQ (d.dawBox().getItemText (0), "None (use Virodad defaults)");
}

TEST (WelcomeDialog, AFamiliarDawSetsItsBehaviourAndKeys)
{
    Record r;
    WelcomeDialogContent d ("Setup", r.make());
    d.dawBox().setSelectedId (6, juce::sendNotificationSync); // Reaper
    EXPECT_EQ (r.calls[0], "interaction reaper");
    EXPECT_TRUE (r.calls.contains ("seek 2"));
    EXPECT_TRUE (r.calls.contains ("stop 3"));
    EXPECT_TRUE (r.calls.contains ("layout 0"));
    // The expected text comes from KeyPress itself because the command modifier is described
    // differently on macOS. The trailing underscore avoids the C++ keyword.
    const int export_ = r.calls.indexOf ("file.exportAudio=" + juce::KeyPress ('r', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0).getTextDescription());
    const int record = r.calls.indexOf ("transport.toggleRecording=" + juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 0).getTextDescription());
    EXPECT_GE (export_, 0);
    // indexOf gives -1 for a missing call, so together with the check above this proves that both
    // bindings were requested, export first.
    EXPECT_GT (record, export_);

    r.calls.clear();
    d.themeBox().setSelectedId (22, juce::sendNotificationSync);
    d.languageBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (r.calls, juce::StringArray ({"theme Halloween", "language German"}));

    // A drag applies once at its end.
    r.calls.clear();
    // There is no mouse, so the drag callbacks are called by hand. The value change between them
    // must not reach the hook; 150 percent then arrives once as the factor 1.50.
    d.scaleSlider().onDragStart();
    d.scaleSlider().setValue (150.0, juce::sendNotificationSync);
    d.scaleSlider().onDragEnd();
    EXPECT_EQ (r.calls, juce::StringArray ({"scale 1.50"}));

    // Five colours on 52 pixels: 10, 10, 10, 10 and 12.
    d.strip().setSize (52, 20);
    juce::Image image (juce::Image::ARGB, 52, 20, true);
    juce::Graphics g (image);
    d.strip().paint (g);
    // The last colour covers x from 40 to 51, and the image started out transparent, so red at 45
    // shows that this wider cell was painted.
    EXPECT_EQ (image.getPixelAt (45, 10).getRed(), 255);
}
} // namespace

#include "theme/ThemePalette.h"

namespace
{
// "Let's go!" is the dialog's secondary button: the dialog's own quiet colours,
// not the accent of a confirming button.
TEST (WelcomeDialog, LetsGoIsTheSecondaryButton)
{
    // Empty settings: the dialog must also be buildable with no hook set.
    Virodad::WelcomeDialogContent d ("Virodad first-time Setup", {});
    juce::TextButton* go = nullptr;
    for (auto* child : d.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Let's go!")
            go = button;
    ASSERT_NE (go, nullptr);
    const auto& dialog = ThemePalette::instance().dialog;
    EXPECT_EQ (go->findColour (juce::TextButton::buttonColourId), dialog.background.brighter (0.06f));
    EXPECT_EQ (go->findColour (juce::TextButton::textColourOffId), dialog.subduedText);
    EXPECT_EQ (go->getComponentID(), juce::String());
    // That is x 526 and y 274; the right edge lies at 636, 24 pixels from the dialog's edge.
    EXPECT_EQ (go->getBounds(), juce::Rectangle<int> (660 - 24 - 110, 24 + 30 + 10 + 198 + 12, 110, 22));

    juce::Image shot (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
    juce::Graphics g (shot);
    d.paintEntireComponent (g, true);
    // The picture is a by-product, written only where this folder already exists.
    if (const auto folder = juce::File ("/tmp/shots/R6"); folder.isDirectory())
    {
        juce::FileOutputStream out (folder.getChildFile ("welcome-dialog.png"));
        if (out.openedOk())
        {
            // FileOutputStream opens an existing file at its end. Without the rewind and the
            // truncation, a new picture would be appended to the old one.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
}
} // namespace

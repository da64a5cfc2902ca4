/*
 * Tests the license dialog's layout and closing, then how an editor is picked for a plug-in that
 * claims one but cannot deliver it. The layout test works on the bare content component, while the
 * second test opens a real window and needs a display and a running message loop. The editor test
 * feeds a stub processor to the factory functions and checks which kind of editor comes back, and
 * how a remembered answer is reused.
 */
#include "widgets/GenericPluginEditor.h"
#include "widgets/LicenseAgreementDialog.h"

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
TEST (LicenseAgreement, CloseStaysBottomRightAndCarriesItsId)
{
    VirodadTest::prepareDesktopForWindows(); // before the first editor opens the display
    auto content = Virodad::LicenseAgreementDialog::makeContent();
    EXPECT_EQ (content->getWidth(), 660);
    EXPECT_EQ (content->getHeight(), 560);
    // The cast gives null both for a missing child and for one of another type, so the assertion
    // below ends the test before the pointer is used.
    auto* close = dynamic_cast<juce::TextButton*> (content->findChildWithID ("license.close"));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "license.close");
    EXPECT_EQ (close->getTitle(), "license.close");
    // The second size shows that the margins hold after a resize: at 900 x 700 the button must end
    // at 884, 684, not stay at 644, 544.
    for (const auto size : {juce::Point<int> (660, 560), juce::Point<int> (900, 700)})
    {
        content->setSize (size.x, size.y);
        EXPECT_EQ (close->getRight(), size.x - 16);
        EXPECT_EQ (close->getBottom(), size.y - 16);
        juce::Component* text = nullptr;
        for (auto* c : content->getChildren())
            if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
                text = c;
        ASSERT_NE (text, nullptr);
        EXPECT_EQ (close->getY() - text->getBottom(), 20);
    }
    EXPECT_TRUE (Virodad::LicenseAgreementDialog::agreementText().isNotEmpty());
}

TEST (LicenseAgreement, OpensResizableAndCloses)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP();
    Virodad::LicenseAgreementDialog::show (nullptr);
    auto windows = DialogTest::openDialogs();
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_TRUE (windows[0]->isResizable());
    EXPECT_EQ (windows[0]->getName(), "License Agreement");
    // The window gets some turns of the message loop to lay out and paint itself before the
    // screenshot.
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*windows[0], "dialog-license");
    // triggerClick only posts the click, so the dialog is still open when it returns; the wait
    // below lets the message arrive and gives up after 3000 ms.
    dynamic_cast<juce::Button*> (windows[0]->getContentComponent()->findChildWithID ("license.close"))->triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::openDialogs().empty(); }, 3000));
}

class TwoParameters : public juce::AudioProcessor
{
public:
    explicit TwoParameters (bool claimsEditor) : claims (claimsEditor)
    {
        // addParameter takes ownership, so the processor deletes both parameters.
        addParameter (new juce::AudioParameterFloat ({"gain", 1}, "Gain", 0.0f, 1.0f, 0.5f));
        addParameter (new juce::AudioParameterBool ({"bypass", 1}, "Bypass", false));
    }
    const juce::String getName() const override { return "Two"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; } // claims one but fails
    bool hasEditor() const override { return claims; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    bool claims;
};

TEST (GenericPluginEditor, FallsBackAndKeepsAMinimumSize)
{
    VirodadTest::prepareDesktopForWindows();
    TwoParameters processor (true);
    auto made = Virodad::createEditorFor (processor);
    // The factory hands over a raw pointer; the unique_ptr owns it from here and must let go
    // before the processor is destroyed.
    std::unique_ptr<juce::AudioProcessorEditor> editor (made.editor);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (made.isPluginEditor);
    EXPECT_GE (editor->getWidth(), 340);
    EXPECT_GE (editor->getHeight(), 160);
    editor.reset();

    // Only a yes is remembered. The first no leaves the flag false, so the next call asks its
    // processor again; that yes sets the flag, and from then on even the processor without an
    // editor is answered with yes.
    bool cache = false;
    TwoParameters none (false);
    EXPECT_FALSE (Virodad::hasEditorCached (none, cache));
    EXPECT_FALSE (cache);
    EXPECT_TRUE (Virodad::hasEditorCached (processor, cache));
    EXPECT_TRUE (Virodad::hasEditorCached (none, cache)); // cached yes
    // With false as second argument the result is the generic editor, although the processor
    // claims one of its own. Declared after the processor, it is destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> generic (Virodad::createEditor (processor, false));
    EXPECT_NE (dynamic_cast<Virodad::GenericPluginEditor*> (generic.get()), nullptr);
}
} // namespace

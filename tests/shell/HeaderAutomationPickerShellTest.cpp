#include "ShellMaker.h"

#include "arrangement/headers/TrackInfoComponent.h"
#include "support/MessagePump.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

// The track headers' automation picker in the running window with the demo
// project: the A button opens it with its rows laid out where they can be
// seen and clicked, and typing in its search box narrows them.
namespace
{
using VirodadTest::pumpMessagesUntil;

class HeaderAutomationPicker : public VirodadTest::DemoShellWindowFixture
{
protected:
    AutomationParamSelectorComponent* openPickerOf (int track)
    {
        auto* header = shell->getArrangementPanel().getHeader (track);
        if (header == nullptr)
            return nullptr;
        header->automationButton.triggerClick();
        pumpMessagesUntil ([]
                           {
                               auto* p = AutomationParamSelectorComponent::getOpenPicker();
                               return p != nullptr && p->isShowing();
                           });
        return AutomationParamSelectorComponent::getOpenPicker();
    }

    // The item rows a user sees, top to bottom: what answers a point in each
    // visible row of the list.
    static juce::StringArray visibleItems (AutomationParamSelectorComponent& picker)
    {
        juce::StringArray seen;
        auto& viewport = picker.getViewport();
        const auto view = viewport.getViewArea();
        for (int y = view.getY(); y < view.getBottom(); ++y)
        {
            const int entry = picker.entryAt (10, y);
            if (entry < 0 || picker.getEntries()[(size_t) entry].kind != 2)
                continue;
            const auto& label = picker.getEntries()[(size_t) entry].label;
            if (seen.isEmpty() || seen[seen.size() - 1] != label)
                seen.add (label);
        }
        return seen;
    }

    static void dismiss (AutomationParamSelectorComponent& picker)
    {
        if (auto* box = picker.findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
        pumpMessagesUntil ([] { return AutomationParamSelectorComponent::getOpenPicker() == nullptr; });
    }
};

TEST_F (HeaderAutomationPicker, TheMasterAndATrackShowTheirRowsAndTheSearchNarrowsThem)
{
    ASSERT_TRUE (openDemoWindow());
    ASSERT_GE (shell->getStore().getState().tracks.size(), 2u);

    for (const int track : {-1, 1})
    {
        SCOPED_TRACE (track);
        // Other programs' windows on a shared display can take the focus and
        // close the call-out under the test: the picker is held safely and
        // opened again once if that happens.
        juce::Component::SafePointer<AutomationParamSelectorComponent> picker;
        bool narrowed = false;
        for (int attempt = 0; attempt < 2 && ! narrowed; ++attempt)
        {
            picker = openPickerOf (track);
            ASSERT_NE (picker.getComponent(), nullptr);
            EXPECT_GT (picker->getViewport().getHeight(), 0);
            const auto items = visibleItems (*picker);
            EXPECT_EQ (items.indexOf ("Volume"), 0) << items.joinIntoString ("|");
            EXPECT_GE (items.indexOf ("Pan"), 1) << items.joinIntoString ("|");

            picker->getSearchBox().grabKeyboardFocus();
            picker->getSearchBox().insertTextAtCaret ("vol");
            narrowed = pumpMessagesUntil ([&] { return picker == nullptr || visibleItems (*picker).size() == 1; })
                       && picker != nullptr;
        }
        ASSERT_TRUE (narrowed);
        EXPECT_EQ (visibleItems (*picker)[0], "Volume");
        dismiss (*picker);
    }
}
} // namespace

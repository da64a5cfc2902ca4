#pragma once

// The running window with a project written by the test: a shell owned by a
// borderless window, driven as a user drives it, through the window's own
// mouse and key handling (presses land on whatever lies under them), the
// menu bar's menus and the items of open pop-up menus.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "support/MessagePump.h"
#include "support/PointerState.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace VirodadTest
{
class ProjectWindowFixture : public ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::AudioDeviceManager* deviceManager = &devices; // the one the shell is given
    juce::DocumentWindow window{"Virodad", juce::Colours::black, 0, true};
    AppShell* shell = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    int controlPort = 0; // above 0: the shell's control server starts on it (or the next free one)

    // The window without a project (project empty), or with the given file
    // written into the home folder first; false when it did not load in time.
    bool openWindow (const juce::String& projectJson, bool testMode = true, int width = 1600, int height = 1000)
    {
        ShellHomeFixture::SetUp();
        ThemePalette::resetToDefaultsForTesting();
        juce::String path;
        if (projectJson.isNotEmpty())
        {
            const auto file = home.getChildFile ("song.kelv");
            if (!file.replaceWithText (projectJson))
                return false;
            path = file.getFullPathName();
        }
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        shell = makeShell (engine, *deviceManager, testMode, Virodad::GpuStartupOverride::none, {}, path, {},
                           controlPort > 0 ? controlPort : 5555, controlPort > 0)
                    .release();
        window.setContentOwned (shell, false);
        // As the main window does: the keys its components leave go to the shell.
        window.addKeyListener (shell);
        window.setBounds (0, 0, width, height);
        window.setVisible (true);
        restPointer (window);
        if (path.isEmpty())
            return pumpMessagesUntil ([this] { return shell->isShowing(); });
        return pumpMessagesUntil ([this] { return shell->getStore().getState().filePath.isNotEmpty(); });
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (5);
        closeShell();
        ShellHomeFixture::TearDown();
    }

    void closeShell()
    {
        liftPointer (window);
        if (shell != nullptr)
            window.removeKeyListener (shell);
        window.clearContentComponent();
        shell = nullptr;
    }

    // ---- the pointer, at a point of a component, through the peer of the window that holds it
    static juce::ComponentPeer* peerOf (juce::Component& c) { return c.getPeer(); }
    void pointer (juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods)
    {
        auto* peer = peerOf (c);
        ASSERT_NE (peer, nullptr) << "not on screen";
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (&c, local), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, ++time);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }
    void press (juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {},
                juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        pointer (c, local, keys);
        pointer (c, local, keys.withFlags (button));
    }
    void dragTo (juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {})
    {
        pointer (c, local, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    void release (juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {})
    {
        pointer (c, local, keys);
        juce::ModifierKeys::currentModifiers = {};
        pumpMessages (2);
    }
    void clickAt (juce::Component& c, juce::Point<float> local, juce::ModifierKeys keys = {},
                  juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        press (c, local, keys, button);
        release (c, local, keys);
        time += 600; // the next click is not the second of a double click
    }
    void click (juce::Component& c) { clickAt (c, c.getLocalBounds().getCentre().toFloat()); }
    void doubleClickAt (juce::Component& c, juce::Point<float> local)
    {
        press (c, local);
        release (c, local);
        press (c, local);
        release (c, local);
        time += 600;
    }

    // The project open, its first lane's clip (one that spans beat 1) opened
    // by a double click in the Content tab's piano roll; false when the roll
    // did not show that content in time.
    bool openFirstClipInPianoRoll (const juce::String& projectJson, int contentId)
    {
        if (!openWindow (projectJson))
            return false;
        shell->setBottomPanelVisible (true);
        auto& panel = shell->getArrangementPanel();
        if (!pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000))
            return false;
        auto* lane = panel.getLane (0);
        doubleClickAt (*lane, {(float) (1.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f});
        auto& roll = shell->getPianoRoll();
        const bool shown = pumpMessagesUntil ([&] { return roll.getContent() == contentId && roll.isShowing(); }, 3000);
        pumpMessages (10);
        return shown;
    }

    // ---- keys, as the window receives them
    bool key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
    {
        juce::ModifierKeys::currentModifiers = mods;
        const bool used = window.getPeer()->handleKeyPress (juce::KeyPress (code, mods, text));
        juce::ModifierKeys::currentModifiers = {};
        pumpMessages (5);
        return used;
    }

    // ---- menus
    // The texts of a menu bar menu's submenu (the top level when sub is empty).
    juce::StringArray menuTexts (int menuIndex, const juce::String& sub = {})
    {
        const auto names = shell->getMenuBarNames();
        const auto menu = shell->getMenuForIndex (menuIndex, names[menuIndex]);
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (sub.isEmpty())
                texts.add (item.text.upToFirstOccurrenceOf ("\t", false, false));
            else if (item.text == sub && item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator inner (*item.subMenu); inner.next();)
                    if (!inner.getItem().isSeparator)
                        texts.add (inner.getItem().text);
        }
        return texts;
    }
    // The id of an item of a menu bar menu (searched through its submenus), 0 when absent.
    int menuItemId (int menuIndex, const juce::String& text)
    {
        const auto names = shell->getMenuBarNames();
        const auto menu = shell->getMenuForIndex (menuIndex, names[menuIndex]);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text.upToFirstOccurrenceOf ("\t", false, false) == text)
                return it.getItem().itemID;
        return 0;
    }
    void chooseMenuItem (int menuIndex, const juce::String& text)
    {
        const int id = menuItemId (menuIndex, text);
        ASSERT_NE (id, 0) << text;
        shell->menuItemSelected (id, menuIndex);
        pumpMessages (5);
    }

    // The items of the open pop-up menus, and one chosen as a screen reader
    // chooses it (its press action).
    static juce::AccessibilityHandler* openMenuItem (const juce::String& text, juce::StringArray* all = nullptr)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            std::function<juce::AccessibilityHandler* (juce::Component&)> find =
                [&] (juce::Component& c) -> juce::AccessibilityHandler*
            {
                if (auto* handler = c.getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                {
                    if (all != nullptr)
                        all->add (handler->getTitle());
                    if (handler->getTitle() == text)
                        return handler;
                }
                for (auto* child : c.getChildren())
                    if (auto* found = find (*child))
                        return found;
                return nullptr;
            };
            if (auto* found = find (*desktop.getComponent (i)))
                return found;
        }
        return nullptr;
    }
    static juce::StringArray openMenuTexts()
    {
        juce::StringArray all;
        openMenuItem ("\x01", &all);
        return all;
    }
    // The window of an open pop-up menu item, for a picture of the menu.
    static juce::Component* openMenuWindow (const juce::String& text)
    {
        auto* item = openMenuItem (text);
        return item != nullptr ? item->getComponent().getTopLevelComponent() : nullptr;
    }
    static bool chooseOpenMenuItem (const juce::String& text)
    {
        auto* item = openMenuItem (text);
        if (item == nullptr)
            return false;
        item->getActions().invoke (juce::AccessibilityActionType::press);
        pumpMessages (10);
        return true;
    }

    // The first showing component of a type that passes the test.
    template <typename T>
    T* find (const std::function<bool (T&)>& test = {})
    {
        std::function<T* (juce::Component&)> walk = [&] (juce::Component& c) -> T*
        {
            if (auto* t = dynamic_cast<T*> (&c); t != nullptr && c.isShowing() && (!test || test (*t)))
                return t;
            for (auto* child : c.getChildren())
                if (auto* found = walk (*child))
                    return found;
            return nullptr;
        };
        return walk (window);
    }

    // A picture of the window, written when VIRODAD_SCREENSHOTS names a folder.
    void screenshot (const juce::String& name) { screenshotOf (window, name); }
    static void screenshotOf (juce::Component& shown, const juce::String& name, float scale = 1.0f)
    {
        const auto* folder = std::getenv ("VIRODAD_SCREENSHOTS");
        if (folder == nullptr)
            return;
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shown.createComponentSnapshot (shown.getLocalBounds(), true, scale), out);
    }
};
} // namespace VirodadTest

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The track icon choice: the PNG files of an icons folder as a grid of
// buttons in a call-out box; a click hands the icon's name on and closes the box.
class IconPickerPopup final : public juce::Component
{
public:
    static constexpr int buttonSize = 48, pitch = 54, margin = 8, titleHeight = 24, popupWidth = 346;

    class IconButton final : public juce::Component
    {
    public:
        IconButton (juce::String name, juce::Image image);
        std::function<void()> onClick;
        const juce::String& getIconName() const noexcept { return iconName; }
        bool isHovered() const noexcept { return hovered; }

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        juce::String iconName;
        juce::Image image;
        bool hovered = false;
    };

    class IconGrid final : public juce::Component
    {
    public:
        static int columnsFor (int width) noexcept { return std::max (1, (width - 6) / pitch); }
        void resized() override;
        std::vector<std::unique_ptr<IconButton>> buttons;
    };

    // `iconsFolder` holds the "custom_icons" folder.
    explicit IconPickerPopup (juce::File iconsFolder);

    std::function<void (const juce::String& iconName)> onIconChosen;

    void loadIcons();
    void addIconButton (const juce::String& name, const juce::Image& image);
    const IconGrid& getGrid() const noexcept { return grid; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    // The popup's height for this many icons, at most the display's user
    // area less 80 (a 700-pixel area without a display) and never below 88.
    static int heightFor (int buttonCount, int userAreaHeight);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::File iconsFolder;
    juce::Viewport viewport;
    IconGrid grid;
};

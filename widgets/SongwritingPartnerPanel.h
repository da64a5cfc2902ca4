#pragma once

#include "widgets/ChatMessageList.h"

#include <functional>
#include <memory>
#include <vector>

// One item waiting to be attached to the next message: a rounded chip with
// the kind's tag and colour, the item's name and an "x" that removes it.
class PendingChip : public juce::Component
{
public:
    explicit PendingChip (Virodad::WhatsAppChat::Attachment attachment);

    const Virodad::WhatsAppChat::Attachment& getAttachment() const noexcept { return attachment; }
    std::function<void()> onRemove;
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Virodad::WhatsAppChat::Attachment attachment;
    juce::TextButton removeButton{"x"};
};

// First form of the songwriting partner's panel: the row of pending
// attachment chips above its message field. Message thread.
class SongwritingPartnerPanel : public juce::Component
{
public:
    static constexpr int chipHeight = 22, chipGap = 6;

    void addPendingAttachment (const Virodad::WhatsAppChat::Attachment& attachment);
    size_t getPendingCount() const noexcept { return chips.size(); }
    PendingChip* getChip (size_t i) const noexcept { return i < chips.size() ? chips[i].get() : nullptr; }
    size_t getChipStorage() const noexcept { return chips.capacity(); } // read by tests

    void resized() override;

private:
    void removeChip (PendingChip* chip);
    std::vector<std::unique_ptr<PendingChip>> chips;
};

// The floating window inside the main window that holds the partner's panel;
// it remembers where the user left it.
class SongwritingPartnerWindow : public juce::Component
{
public:
    static constexpr int margin = 8;

    SongwritingPartnerPanel* panel = nullptr; // the panel it holds, when it holds one
    juce::Rectangle<int> rememberedBounds;
    bool hasBeenShown = false;

    void paint (juce::Graphics&) override;
    void resized() override;
};

// Shows the window (placed on its first showing: centred in its parent when
// no size is remembered, else where it was; kept inside the parent), brings it
// to the front and adds the attachment to the panel's pending chips.
void showSongwritingPartnerWithAttachment (SongwritingPartnerWindow& window,
                                           const Virodad::WhatsAppChat::Attachment& attachment);


/*
 * Pins the ids, labels, kinds and order of the singer voice list, and that repeated calls return
 * the same object.
 */
#include "instruments/SingerVoiceChoices.h"

#include <gtest/gtest.h>

TEST (SingerVoiceChoices, TheFixedListInItsOrder)
{
    const auto& voices = Virodad::singerVoiceChoices();
    // Joining everything into one string checks count, order and content in a single comparison.
    juce::StringArray ids;
    for (const auto& v : voices)
        ids.add (v.id + "=" + v.label + "/" + juce::String (v.kind));
    EXPECT_EQ (ids.joinIntoString (";"),
               "tiger_fresh=Fresh/0;tiger_disco=Disco/0;tiger_electric=Electric/0;tiger_vinyl=Vinyl/0;"
               "tiger_mystic=Mystic/0;tiger_glam=Glam/0;tiger_royal=Royal/0;robot=Robot/1;"
               "soulx=SoulX English Demo/2;soulx-mandarin-demo=SoulX Mandarin Demo/2");
    EXPECT_EQ (&voices, &Virodad::singerVoiceChoices()) << "built once";
}

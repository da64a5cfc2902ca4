/*
 * Keeps the offered voices in one constant table inside the accessor, so initialisation is
 * thread-safe and each caller gets a reference to the same vector. The order of the rows is the
 * order callers see.
 */
#include "instruments/SingerVoiceChoices.h"

namespace Virodad
{
const std::vector<SingerVoiceChoice>& singerVoiceChoices()
{
    using K = SingerVoiceChoice::Kind;
    static const std::vector<SingerVoiceChoice> list{
        {"tiger_fresh", "Fresh", K::voiceBank},       {"tiger_disco", "Disco", K::voiceBank},
        {"tiger_electric", "Electric", K::voiceBank}, {"tiger_vinyl", "Vinyl", K::voiceBank},
        {"tiger_mystic", "Mystic", K::voiceBank},     {"tiger_glam", "Glam", K::voiceBank},
        {"tiger_royal", "Royal", K::voiceBank},       {"robot", "Robot", K::robot},
        {"soulx", "SoulX English Demo", K::localRuntime},
        {"soulx-mandarin-demo", "SoulX Mandarin Demo", K::localRuntime}};
    return list;
}
} // namespace Virodad

// A voice bank's "vocoder.yaml" on any bytes: the model name it yields is
// never empty and never carries blanks at either end.

#include "fuzz/FuzzInput.h"

#include "ml/singer/SingerVoiceBank.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto name = Virodad::vocoderModelFromYaml (VirodadFuzz::textFromBytes (data, size)))
    {
        VirodadFuzz::check (name->isNotEmpty(), "an empty model name");
        VirodadFuzz::check (name->trim() == *name, "a model name with blanks");
    }
    return 0;
}

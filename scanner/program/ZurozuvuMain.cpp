#include <juce_core/juce_core.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "Usage: Zurozuvu <plugin-file> [--no-presets] [--log <file>] [--verbose]"
                     " [--result-file <file>] [--parent-pid <pid>]"
                  << std::endl;
        return 1;
    }

    juce::ignoreUnused (argv);
    return 0;
}

/*
 * Passes the command-line arguments, without the program name, on as UTF-8 strings.
 */
#include "scanner/ScannerRun.h"

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return Zurozuvu::scannerMain (arguments);
}

/*
 * Holds the fixed table of interface languages and finds an entry in it by stored name. The table
 * is built once, on first use, and never changed, so references and pointers into it stay good
 * while the program runs.
 */
#include "Common/InterfaceLanguages.h"

namespace Virodad
{
const std::vector<InterfaceLanguage>& interfaceLanguages()
{
    // The escapes spell out the UTF-8 bytes of the native names. A hex escape swallows every hex
    // digit after it, so a letter a to f straight after one would need a split literal.
    static const std::vector<InterfaceLanguage> table{
        {"English", "", "English", "", ""},
        {"Spanish", "es", "Spanish (Espa\xc3\xb1ol)", "", ""},
        {"Portuguese", "pt-BR", "Portuguese (Portugu\xc3\xaas do Brasil)", "", ""},
        {"German", "de", "German (Deutsch)", "", ""},
        {"Korean", "ko", "Korean (\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4)",
         "Malgun Gothic;Apple SD Gothic Neo;Noto Sans KR;Noto Sans CJK KR;Source Han Sans KR;NanumGothic;"
         "NanumBarunGothic;Dotum;Gulim",
         "korean"},
        {"ChineseSimplified", "zh-CN", "Chinese (\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87)",
         "Microsoft YaHei UI;Microsoft YaHei;PingFang SC;Hiragino Sans GB;Noto Sans CJK SC;Noto Sans SC;"
         "Source Han Sans SC;Source Han Sans CN;WenQuanYi Micro Hei;WenQuanYi Zen Hei;SimHei",
         "chinese"},
    };
    return table;
}

const InterfaceLanguage* findInterfaceLanguage (const juce::String& name)
{
    for (const auto& language : interfaceLanguages())
        if (name == language.name)
            return &language;
    return nullptr;
}
} // namespace Virodad

#include "engine/base/TextFormat.h"

namespace larchway {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> arguments)
{
    std::string result;
    result.reserve(format.size() + 64);
    auto argument = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (argument != arguments.end())
                result.append(*argument++);
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

bool IsDecimal(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace larchway

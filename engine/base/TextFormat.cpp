/*
 * Small locale-independent helpers that build and test text byte by byte.
 */
#include "engine/base/TextFormat.h"

namespace larchway {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> arguments)
{
    std::string result;
    result.reserve(format.size() + 64);
    auto argument = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Any other '%' is copied as it stands, so "%0q" passes through. A "%s" with no argument
        // left vanishes, and surplus arguments are ignored. Inserted text is not scanned again, so
        // a "%s" inside an argument stays.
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

std::string SelectOfColumns(const char* const* columns, std::size_t count)
{
    std::string text = "SELECT ";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ", ";
        text += columns[i];
    }
    return text;
}

std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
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

/*
 * Supplies the default way to open a file, by handing it to the platform layer; a front end may
 * override it.
 */
#include "engine/ConversionPage.h"

#include "engine/Platform.h"

namespace larchway {

void ConversionPage::OpenWithDesktop(const std::string& path)
{
    platform::OpenWithDesktop(path);
}

} // namespace larchway

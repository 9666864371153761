/*
 * Gives front ends a default for opening files, through the platform layer.
 */
#include "engine/model/ConversionPage.h"

#include "engine/base/Platform.h"

namespace larchway {

void ConversionPage::OpenWithDesktop(const std::string& path)
{
    platform::OpenWithDesktop(path);
}

} // namespace larchway

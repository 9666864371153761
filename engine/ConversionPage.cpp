#include "ConversionPage.h"

#include "Platform.h"

namespace larchway {

void ConversionPage::OpenWithDesktop(const std::string& path)
{
    platform::OpenWithDesktop(path);
}

} // namespace larchway

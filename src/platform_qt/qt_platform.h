#pragma once
// Small facts of the desktop the Qt-free layers ask for.
#include <filesystem>
#include <vector>

#include <QString>

#include "l10n/locale_tag.h"

namespace vorn {

// The folder of the running executable (needs a QCoreApplication).
std::filesystem::path executableDir();
// The system's preferred interface languages, most preferred first.
std::vector<PlatformLocale> systemLocales();

QString toQString(const std::filesystem::path& path);

}  // namespace vorn

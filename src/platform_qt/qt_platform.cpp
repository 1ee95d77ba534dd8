/*
 * Translates between Qt's strings and the standard types the other layers use.
 */
#include "platform_qt/qt_platform.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace vorn {

std::filesystem::path executableDir() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
}

std::vector<PlatformLocale> systemLocales() {
    std::vector<PlatformLocale> out;
    for (const QString& name : QLocale::system().uiLanguages()) {
        out.push_back(LocaleTag::parseLocaleName(name.toStdString()));
    }
    return out;
}

// UTF-16, as in executableDir(), keeps non-ASCII names whole whatever the narrow encoding is.
QString toQString(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

}  // namespace vorn

/*
 * Parses the link and passes it to the opener only when valid.
 */
#include "platform_qt/qt_url_launcher.h"

#include <QDesktopServices>
#include <QString>

namespace vorn {

QtUrlLauncher::QtUrlLauncher(Opener opener) : _opener(std::move(opener)) {
    if (!_opener) _opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool QtUrlLauncher::launch(const std::string& url) {
    // StrictMode rejects malformed text that the default mode would repair.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    return _opener(parsed);
}

}  // namespace vorn

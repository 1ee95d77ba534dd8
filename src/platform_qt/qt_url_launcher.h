#pragma once
// Hands a checked link to the desktop (browser, mail program, dialler).
#include <functional>
#include <string>

#include <QUrl>

#include "services/external_url_launcher.h"

namespace vorn {

class QtUrlLauncher final : public ExternalUrlLauncher {
public:
    using Opener = std::function<bool(const QUrl&)>;
    // Without an opener: QDesktopServices::openUrl.
    explicit QtUrlLauncher(Opener opener = {});
    bool launch(const std::string& url) override;

private:
    Opener _opener;
};

}  // namespace vorn

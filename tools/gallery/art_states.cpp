// Gallery state of the game's pictures: the contact sheets of every sprite
// sheet, item icon, portrait and piece of combat art in the build's bundle.
#include <QRegularExpression>
#include <QString>

#include "contact_sheet.h"
#include "gallery.h"
#include "platform_qt/qt_platform.h"
#include "support/asset_bundle.h"

namespace vorn::gallery {
namespace {

const Registrar kArt("art_contact", nullptr);

struct ArtPages {
    ArtPages() {
        for (auto& s : states()) {
            if (s.name != "art_contact") continue;
            s.renderPages = [](const Context&) {
                std::vector<std::pair<std::string, QImage>> out;
                for (auto& [name, img] : renderArtContactSheets(toQString(DirectoryAssetBundle::defaultRoot()))) {
                    QString file = name;
                    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
                    out.emplace_back(file.toLower().toStdString(), img);
                }
                return out;
            };
        }
    }
} kArtPages;

}  // namespace
}  // namespace vorn::gallery

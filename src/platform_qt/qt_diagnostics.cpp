/*
 * Installs a sink that logs each diagnostic as a Qt warning under the category of its area.
 */
#include "platform_qt/qt_diagnostics.h"

#include <QString>

#include "support/diagnostics.h"

Q_LOGGING_CATEGORY(vornSave, "vorn.save")
Q_LOGGING_CATEGORY(vornAssets, "vorn.assets")
Q_LOGGING_CATEGORY(vornApp, "vorn.app")

namespace vorn {

void installQtDiagnostics() {
    diagnostics::installSink([](diagnostics::Area area, std::string_view text) {
        // A string_view need not end in a null, so its size goes along.
        const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        switch (area) {
            case diagnostics::Area::save: qCWarning(vornSave).noquote() << line; break;
            case diagnostics::Area::assets: qCWarning(vornAssets).noquote() << line; break;
            case diagnostics::Area::app: qCWarning(vornApp).noquote() << line; break;
        }
    });
}

}  // namespace vorn

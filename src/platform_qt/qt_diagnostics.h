#pragma once
// Routes the Qt-free layers' warnings to Qt's logging categories, one per area
// ("vorn.save", "vorn.assets", "vorn.app"), so QT_LOGGING_RULES can tune them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(vornSave)
Q_DECLARE_LOGGING_CATEGORY(vornAssets)
Q_DECLARE_LOGGING_CATEGORY(vornApp)

namespace vorn {

void installQtDiagnostics();

}  // namespace vorn

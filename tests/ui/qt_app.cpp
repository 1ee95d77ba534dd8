/*
 * Gives the widget tests their shared surroundings: a global gtest environment, registered while
 * statics are initialised, builds the one QApplication before the first test and drops it after
 * the last.
 */
#include "qt_app.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform_qt/qt_platform.h"
#include "services/preference_store.h"
#include "support/asset_bundle.h"
#include "ui/components/picture_cache.h"
#include "ui/ui_timing.h"

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The 0 leaves a platform already set.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so both must outlive this function.
        static int argc = 1;
        static char name[] = "vorn_ui_tests";
        static char* argv[] = {name, nullptr};
        _app = std::make_unique<QApplication>(argc, argv);
        vorn::ui::setAnimationScale(0);
        vorn::PreferenceStore::installShared(std::make_shared<vorn::MemoryPreferenceStore>());
        vorn::PictureCache::instance().setRoot(vorn::toQString(vorn::DirectoryAssetBundle::defaultRoot()));
    }
    void TearDown() override { _app.reset(); }

private:
    std::unique_ptr<QApplication> _app;
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

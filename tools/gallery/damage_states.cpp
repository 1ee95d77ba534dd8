// Gallery states of damaged saves and a broken install: the slot picker with
// damaged slots beside a good one, what picking one says, the notice of a
// preference file set aside or one that may not be read, and the page that
// asks for a reinstall.
#include <QRegularExpression>

#include "data/save_repository.h"
#include "gallery.h"
#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "state/start_notices.h"
#include "title_stage.h"
#include "ui/game_ui_theme.h"
#include "ui/home/broken_install_page.h"
#include "ui/home/save_slot_tile.h"
#include "ui/navigation/landscape_page_route.h"

namespace vorn::gallery {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A good save in the first slot; a cut-short, a wrong-shape and a wrong-type one after it.
void damageSlots(MemoryPreferenceStore& store) {
    store.setString(SaveRepository::slotKey(1), R"({"version": 1, "score": 12, "currentRoomId": "clea)");
    store.setString(SaveRepository::slotKey(2), R"([{"version": 1}])");
    store.setString(SaveRepository::slotKey(3), R"({"version": 1, "currentRoomId": "clearing", "score": "lots"})");
}

const Registrar kDamagedPicker("title_picker_damaged", [](const Context& ctx) {
    TitleStage st(ctx, {0}, damageSlots);
    st.home->continueGame();
    settle();
    return st.grab(ctx);
});

const Registrar kDamagedExplained("title_damaged_slot_explained", [](const Context& ctx) {
    TitleStage st(ctx, {0}, damageSlots);
    st.home->continueGame();
    settle();
    if (auto* g = st.grid()) g->tile(3)->click();
    settle(10);
    return st.grab(ctx);
});

const Registrar kSetAside("title_saves_unreadable_notice", [](const Context& ctx) {
    TitleStage st(ctx, {});
    const auto& t = AppLocalizations::of();
    GameNoticeDialog::show(st.home, qs(t.savesUnreadableTitle()),
                           qs(t.savesUnreadableMessage("shared_\u200Bpreferences.\u200Bjson.\u200Bcorrupt-\u200B20261217T043012Z")),
                           qs(t.close()), GameUiSkin::fantasy);
    settle(10);
    return st.grab(ctx);
});

const Registrar kNotRead("title_saves_not_read_notice", [](const Context& ctx) {
    TitleStage st(ctx, {});
    const auto& t = AppLocalizations::of();
    const StartNotice notice{std::string(FilePreferenceStore::fileName), ReadFailure::permissionDenied, std::nullopt};
    GameNoticeDialog::show(st.home, qs(t.savesUnreadableTitle()),
                           qs(startNoticeMessage(t, notice, "shared_\u200Bpreferences.\u200Bjson")), qs(t.close()),
                           GameUiSkin::fantasy);
    settle(10);
    return st.grab(ctx);
});

// The notices of a preference file the game could not use in other ways: a
// damaged one in a folder it may not write, and a data folder it may not open.
void showFileNotice(TitleStage& st, const StartNotice& notice) {
    const auto& t = AppLocalizations::of();
    GameNoticeDialog::show(st.home, qs(t.savesUnreadableTitle()),
                           qs(startNoticeMessage(t, notice, "shared_\u200Bpreferences.\u200Bjson")), qs(t.close()),
                           GameUiSkin::fantasy);
    settle(10);
}

const Registrar kNotKeptAside("title_saves_not_kept_notice", [](const Context& ctx) {
    TitleStage st(ctx, {});
    showFileNotice(st, {std::string(FilePreferenceStore::fileName), ReadFailure::none, WriteFailure::permissionDenied});
    return st.grab(ctx);
});

const Registrar kFolderRefused("title_saves_folder_refused_notice", [](const Context& ctx) {
    TitleStage st(ctx, {});
    showFileNotice(st, {std::string(FilePreferenceStore::fileName), ReadFailure::folderPermissionDenied, std::nullopt});
    return st.grab(ctx);
});

// Achievements and best score cut short by a crash: the title tells of both as it starts.
const Registrar kRecordsDamaged("title_records_damaged_notice", [](const Context& ctx) {
    TitleStage st(ctx, {}, [](MemoryPreferenceStore& store) {
        store.setString("pgs_achievements_v1", R"({"awaken":{"unlockedAt":1765000000000,"pushed":false},"first_vi)");
        store.setString("pgs_leaderboard_high_score_v1", R"({"best":14)");
    });
    settle(10);
    return st.grab(ctx);
});

// The same with the names a file store gives its copies, and both records at once.
const Registrar kRecordsDamagedLong("title_records_damaged_long_names", [](const Context& ctx) {
    TitleStage st(ctx, {});
    const auto& t = AppLocalizations::of();
    using Damage = AchievementOutbox::Damage;
    const std::vector<Damage> records{
        {Damage::Record::achievements, "shared_preferences.json.achievements-20261217T043012Z.damaged.json"},
        {Damage::Record::score, "shared_preferences.json.best-score-20261217T043012Z.damaged.json"}};
    const auto notice = titleStartNotice(t, std::nullopt, records, [](std::string_view name) {
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
            .replace(QRegularExpression(QStringLiteral("([._-])")), QStringLiteral("\\1\u200B"))
            .toStdString();
    });
    GameNoticeDialog::show(st.home, qs(notice->title), qs(notice->message), qs(t.close()), GameUiSkin::fantasy);
    settle(10);
    return st.grab(ctx);
});

const Registrar kBrokenInstall("title_broken_install", [](const Context& ctx) {
    TitleStage st(ctx, {});
    st.nav->push(new BrokenInstallPage(QStringLiteral("assets/data/rooms.json")), LandscapePageRoute::plain());
    settle(10);
    return st.grab(ctx);
});

}  // namespace
}  // namespace vorn::gallery

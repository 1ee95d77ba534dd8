// Gallery states of the kit: buttons, panels, banners, bars and text in each
// skin, the overlay panel, the confirm dialog and the settings panel.
#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "domain/models/entities.h"
#include "gallery.h"
#include "l10n/app_localizations.h"
#include "services/audio/audio_preferences.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/navigator.h"
#include "ui/settings/settings_overlay.h"

namespace vorn::gallery {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Gives the suffix used in state names and in the kit banner. The switch has no default, so a
// value outside the four cases falls through to "?", and a skin added to kSkins without a case
// here would register as "kit_?".
const char* skinName(GameUiSkin s) {
    switch (s) {
        case GameUiSkin::fantasy: return "fantasy";
        case GameUiSkin::cave: return "cave";
        case GameUiSkin::vezaz: return "vezaz";
        case GameUiSkin::site: return "site";
    }
    return "?";
}

// A window with a navigator whose bottom page is a scaffold in `skin`.
struct Stage {
    // The window is the one member that owns anything; nav and content are plain pointers into its
    // widget tree and must not be used once window is reset. Moving a Stage leaves them valid,
    // because the widgets themselves stay where they are on the heap.
    std::unique_ptr<QWidget> window;
    Navigator* nav;
    QWidget* content;
};

// Builds the tree from the outside in: navigator, skin scope, scaffold, then a dark textured panel
// that callers fill or use as the anchor for dialogs. The window is left hidden; grabStage shows
// it, so a caller that needs a visible window earlier must call show itself.
Stage makeStage(GameUiSkin skin, const Context& ctx) {
    Stage s;
    s.window = std::make_unique<QWidget>();
    s.window->resize(ctx.size);
    s.nav = new Navigator(s.window.get());
    s.nav->setGeometry(0, 0, ctx.size.width(), ctx.size.height());
    auto* scope = new GameSkinScope(skin);
    auto* scaffold = new LandscapeScaffold(argb(GameUiTheme::data(skin).scaffold), scope);
    auto* sl = new QVBoxLayout(scope);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(scaffold);
    auto* panel = new GamePanel();
    panel->setTextured(true);
    panel->setDark(true);
    scaffold->setContent(panel);
    s.content = panel;
    s.nav->push(scope, PageTransition{});
    return s;
}

// Shows the stage, lets it settle, and grabs it. Showing a window that is already visible changes
// nothing, so callers may have shown it before. The navigator sits in no layout of the window, so
// its geometry is set by hand, and the second settle lets the pages follow it before the grab.
QImage grabStage(Stage& s, const Context& ctx) {
    struct Resizer : QObject {};
    s.window->show();
    settle();
    s.nav->setGeometry(0, 0, ctx.size.width(), ctx.size.height());
    settle();
    return s.window->grab().toImage();
}

// Sets just the id and emoji; the remaining fields keep the defaults of ItemDefinition.
ItemDefinition fakeItem(const char* id, const char* emoji) {
    ItemDefinition item;
    item.id = id;
    item.emoji = emoji;
    return item;
}

// The kit sheet is no screen of the game but a showcase of its parts: it is
// laid out at the design size at least, and a smaller window gets it scaled down.
QImage renderKit(GameUiSkin skin, const Context& window) {
    // expandedTo takes the larger value of each dimension on its own: a 1000x900 window is laid
    // out at 1280x900, while 1920x1080 stays as it is.
    const Context ctx{window.size.expandedTo(QSize(1280, 720)), window.lang};
    Stage s = makeStage(skin, ctx);
    const auto& t = AppLocalizations::of();
    auto* grid = new QGridLayout(s.content);
    s.content->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    const double chipH = 59.3;

    auto* banner = new GameBanner(qs(t.appTitle()) + QStringLiteral(" · ") + skinName(skin), 68, 22);
    grid->addWidget(banner, 0, 0, 1, 3);
    auto* banner2 = new GameBanner(qs(t.combatTitle()), 46, 17);
    grid->addWidget(banner2, 1, 0, 1, 3);

    // An inactive button gets an empty callback, an active one a callback that does nothing, so it
    // is the presence of a handler that tells them apart. The pressed look is held with setDown,
    // which needs no mouse event and does not run the callback.
    auto button = [&](const QString& label, const std::optional<QString>& sub, bool danger, bool active,
                      bool pressed) {
        auto* b = new GameButton(label, sub, active ? std::function<void()>([] {}) : std::function<void()>());
        b->setDanger(danger);
        b->setButtonHeight(chipH);
        if (pressed) b->setDown(true);
        return b;
    };
    // The first column goes through the button variants in turn: plain, held down, without a
    // handler, danger, with a leading icon, and with a long label.
    auto* col1 = new QVBoxLayout();
    col1->setSpacing(8);
    col1->addWidget(button(qs(t.continueJourney()), QStringLiteral("continue"), false, true, false));
    col1->addWidget(button(qs(t.cmdLook()), QStringLiteral("look"), false, true, true));
    col1->addWidget(button(qs(t.cancel()), QStringLiteral("cancel"), false, false, false));
    col1->addWidget(button(qs(t.returnToTitle()), QStringLiteral("title"), true, true, false));
    auto* withIcon = button(qs(t.use()), QStringLiteral("use"), false, true, false);
    withIcon->setLeading(new ItemIcon(fakeItem("no_such_item", "🧪"), 24));
    col1->addWidget(withIcon);
    // Two translated strings are joined to make a label longer than either, which shows how the
    // button copes with long text in the chosen language.
    auto* longLabel = button(qs(t.overwriteAndStart()) + QStringLiteral(" ") + qs(t.startNewJourneyTitle()),
                             QStringLiteral("overwrite"), false, true, false);
    col1->addWidget(longLabel);
    grid->addLayout(col1, 2, 0);

    auto* col2 = new QVBoxLayout();
    col2->setSpacing(8);
    auto* light = new GamePanel();
    light->setPadding(QMargins(14, 12, 14, 12));
    auto* ll = new QVBoxLayout(light);
    // The text styles are named after the text and not the panel: dark is for the light panel,
    // lightText for the dark ones.
    TextStyle dark;
    dark.size = 14;
    dark.weight = 600;
    dark.color = argb(GameUiTheme::data(skin).labelDark);
    ll->addWidget(new GameOutlinedText(qs(t.overwriteSaveMessage()), dark));
    col2->addWidget(light);
    auto* darkPanel = new GamePanel();
    darkPanel->setDark(true);
    darkPanel->setBorder(true);
    darkPanel->setPadding(QMargins(14, 12, 14, 12));
    auto* dl = new QVBoxLayout(darkPanel);
    TextStyle lightText;
    lightText.size = 14;
    lightText.color = argb(GameUiTheme::data(skin).textLight);
    dl->addWidget(new GameOutlinedText(qs(t.returnToTitleMessage()), lightText));
    // Copied once lightText is complete, so just the colour and size differ; accent below is
    // copied the same way and keeps size 14.
    TextStyle muted = lightText;
    muted.color = argb(GameUiTheme::data(skin).textMuted);
    muted.size = 12;
    // Emoji, Japanese, Korean and Cyrillic share one line, so a font lacking any of them shows up
    // here. The text is a literal and stays the same in each language.
    dl->addWidget(new GameOutlinedText(QStringLiteral("🌲 🕳️ 🏰 ☢️  ⭐ 💰 ❓ 📦  — 森の入口 · 숲 · Лес"), muted));
    col2->addWidget(darkPanel);
    auto* textured = new GamePanel();
    textured->setTextured(true);
    textured->setDark(true);
    textured->setPadding(QMargins(14, 12, 14, 12));
    auto* tl = new QVBoxLayout(textured);
    TextStyle accent = lightText;
    accent.color = argb(GameUiTheme::data(skin).accent);
    tl->addWidget(new GameOutlinedText(QStringLiteral("> look"), accent));
    tl->addWidget(new GameOutlinedText(qs(t.homeHint()), lightText));
    col2->addWidget(textured);
    grid->addLayout(col2, 2, 1);

    auto* col3 = new QVBoxLayout();
    col3->setSpacing(10);
    TextStyle outline;
    outline.size = 30;
    outline.weight = 800;
    outline.color = argb(GameUiTheme::data(skin).accent);
    outline.strokeColor = QColor(0x1A, 0x12, 0x08);
    outline.strokeWidth = 3;
    col3->addWidget(new GameOutlinedText(QStringLiteral("VICTORY ⚔️"), outline));
    TextStyle shadow;
    shadow.size = 18;
    shadow.weight = 700;
    shadow.color = argb(GameUiTheme::data(skin).textLight);
    // An alpha of 160 out of 255 makes the shadow about 63% opaque.
    shadow.shadowColor = QColor(0, 0, 0, 160);
    col3->addWidget(new GameOutlinedText(qs(t.taglineShort()), shadow));
    // Full, middling, low and empty, each at two bar sizes; the empty bar shows the track without
    // any fill. The stretch keeps the bars at their given width on the left.
    for (double v : {1.0, 0.62, 0.18, 0.0}) {
        auto* row = new QHBoxLayout();
        row->addWidget(new GameProgressBar(v, 120, 14));
        row->addWidget(new GameProgressBar(v, 72, 12));
        row->addStretch(1);
        col3->addLayout(row);
    }
    auto* icons = new QHBoxLayout();
    auto* gear = new SettingsGearButton(skin, 48, TutorialScope::explore, nullptr);
    icons->addWidget(gear);
    auto* close = new GameIconButton(44);
    close->setImageAsset(QStringLiteral("assets/ui/button_red_close.png"));
    icons->addWidget(close);
    auto* round = new GameIconButton(48);
    round->setIconText(QStringLiteral("🎒"), 0.5, Qt::black);
    round->setOnPressed([] {});
    icons->addWidget(round);
    auto* pressedRound = new GameIconButton(48);
    pressedRound->setIconText(QStringLiteral("🗺️"), 0.5, Qt::black);
    pressedRound->setOnPressed([] {});
    pressedRound->setDown(true);
    icons->addWidget(pressedRound);
    icons->addWidget(new ItemIcon(fakeItem("no_such_item", ""), 40));
    icons->addStretch(1);
    col3->addLayout(icons);
    col3->addStretch(1);
    grid->addLayout(col3, 2, 2);
    // Row 3 holds nothing and takes the spare height, so the banners and columns stay packed at
    // the top.
    grid->setRowStretch(3, 1);
    const QImage sheet = grabStage(s, ctx);
    // Equal sizes mean the window was at least 1280x720 both ways. Otherwise the sheet is shrunk
    // with its proportions kept, so the picture can be smaller than the window: 1280x900 for a
    // 1000x900 window becomes 1000x703.
    if (ctx.size == window.size) return sheet;
    return sheet.scaled(window.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage renderConfirm(GameUiSkin skin, const Context& ctx) {
    Stage s = makeStage(skin, ctx);
    const auto& t = AppLocalizations::of();
    // The dialog is opened while the window is still hidden, and grabStage then shows both. Nobody
    // answers it, so the result callback is empty.
    GameConfirmDialog::show(s.content, qs(t.returnToTitleTitle()), qs(t.returnToTitleMessage()),
                            qs(t.returnToTitle()), QStringLiteral("title"), skin, [](bool) {});
    return grabStage(s, ctx);
}

QImage renderOverlay(GameUiSkin skin, const Context& ctx) {
    Stage s = makeStage(skin, ctx);
    const auto& t = AppLocalizations::of();
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    TextStyle st;
    st.size = 13;
    st.color = argb(GameUiTheme::data(skin).textLight);
    // Fourteen buttons of height 44 come to 616 before spacing and the text below, which makes the
    // body tall enough to test the overlay in a low window.
    for (int i = 0; i < 14; ++i) {
        auto* b = new GameButton(qs(t.cmdTake()) + QStringLiteral(" %1").arg(i + 1), QStringLiteral("take"), [] {});
        b->setButtonHeight(44);
        col->addWidget(b);
    }
    // left(400) cuts the text at 400 UTF-16 units, possibly within a word; a shorter text is used
    // whole.
    col->addWidget(new GameOutlinedText(qs(t.prologueCrawl()).left(400), st));
    LandscapeOverlay::show(s.content, skin, qs(t.cmdTakeTitle()), body);
    return grabStage(s, ctx);
}

// privacyOpen counts only together with aboutOpen, since the privacy button is looked up after the
// about header has been clicked and settled. If the route, panel or button is not found, the stage
// is grabbed as it stands. withReturn decides whether the panel gets a return callback at all.
QImage renderSettings(GameUiSkin skin, const Context& ctx, bool aboutOpen, bool withReturn, bool privacyOpen = false) {
    Stage s = makeStage(skin, ctx);
    auto* route = SettingsEntry::open(s.content, skin, TutorialScope::explore,
                                      withReturn ? std::function<void()>([] {}) : std::function<void()>());
    settle();
    if (aboutOpen && route) {
        if (auto* panel = qobject_cast<SettingsPanel*>(route->body())) {
            panel->aboutHeader()->click();
            settle();
            auto* privacy = panel->findChild<QAbstractButton*>(QStringLiteral("settings-privacy"));
            if (privacyOpen && privacy) privacy->click();
        }
    }
    return grabStage(s, ctx);
}

// The question a language change asks, over the settings panel it came from.
QImage renderLanguageQuestion(const Context& ctx) {
    Stage s = makeStage(GameUiSkin::fantasy, ctx);
    auto* route = SettingsEntry::open(s.content, GameUiSkin::fantasy, TutorialScope::explore, nullptr);
    settle();
    // The choice must differ from the current language for there to be a change to ask about:
    // "en_US" picks "de", and any other tag picks "en_US".
    if (auto* panel = route ? qobject_cast<SettingsPanel*>(route->body()) : nullptr)
        panel->chooseLanguage(QString::fromStdString(ctx.lang == "en_US" ? "de" : "en_US"));
    return grabStage(s, ctx);
}

// The music switched off while the data folder cannot be written: the panel
// tells that settings last only for this run, and why.
QImage renderSettingNotKept(const Context& ctx) {
    // The preferences are shared by the whole process, so the current instance is held here and
    // put back at the end. The failing one is installed before the stage is built, so the panel
    // opens on it.
    const auto kept = AudioPreferences::sharedInstance();
    auto failing = std::make_shared<MemoryPreferenceStore>();
    failing->setFailWrites(WriteFailure::folderNotWritable);
    AudioPreferences::installInstance(std::make_shared<AudioPreferences>(failing));
    Stage s = makeStage(GameUiSkin::fantasy, ctx);
    auto* route = SettingsEntry::open(s.content, GameUiSkin::fantasy, TutorialScope::explore, nullptr);
    // Switched on a panel that is open and still, as a player's hand would.
    s.window->show();
    settle(12);
    if (auto* panel = route ? qobject_cast<SettingsPanel*>(route->body()) : nullptr) panel->musicSwitch()->click();
    settle();
    QImage shot = grabStage(s, ctx);
    // The window goes while the failing preferences are still installed, so no widget of this
    // stage lives through the swap back. The shot is a QImage of its own and outlasts the window.
    s.window.reset();
    // The states after this one see the switches as they were.
    AudioPreferences::installInstance(kept);
    return shot;
}

const GameUiSkin kSkins[] = {GameUiSkin::fantasy, GameUiSkin::cave, GameUiSkin::vezaz, GameUiSkin::site};

// Fills the shared state list from its constructor during static initialisation. Nothing is
// rendered then; the functions are merely stored. Four states for each of the four skins and four
// single ones make twenty.
struct KitRegistrations {
    KitRegistrations() {
        for (GameUiSkin skin : kSkins) {
            const std::string n = skinName(skin);
            // The skin is captured by value, because the loop variable is gone by the time the
            // state is rendered.
            states().push_back({"kit_" + n, [skin](const Context& c) { return renderKit(skin, c); }});
            states().push_back({"confirm_" + n, [skin](const Context& c) { return renderConfirm(skin, c); }});
            states().push_back({"overlay_" + n, [skin](const Context& c) { return renderOverlay(skin, c); }});
            states().push_back(
                {"settings_" + n, [skin](const Context& c) { return renderSettings(skin, c, false, true); }});
        }
        states().push_back({"settings_title_about_open", [](const Context& c) {
                                return renderSettings(GameUiSkin::fantasy, c, true, false);
                            }});
        states().push_back({"settings_title_privacy_open", [](const Context& c) {
                                return renderSettings(GameUiSkin::fantasy, c, true, false, true);
                            }});
        states().push_back({"settings_language_question", renderLanguageQuestion});
        states().push_back({"settings_not_kept", renderSettingNotKept});
    }
} kitRegistrations;

}  // namespace
}  // namespace vorn::gallery

/*
 * Builds the settings panel, opens it as an overlay and draws the gear button that leads there. A
 * switch does not flip itself: a press writes to a preference store, and the listeners on the
 * stores call refresh, which copies the stored values back into the controls. A language takes a
 * longer way: it is shown in the list, confirmed in a dialog and stored, and then the panel closes
 * and the app relaunches softly. If a store reports a failed write, a notice under the switches
 * says so, and the overlay is laid out again for the new height.
 */
#include "ui/settings/settings_overlay.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

#include "l10n/app_localizations.h"
#include "services/audio/audio_preferences.h"
#include "services/audio/game_audio_service.h"
#include "services/external_url_launcher.h"
#include "services/locale_preferences.h"
#include "services/ui_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

TextStyle rowText(QColor color, int weight = 600, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    TextStyle s;
    s.size = 12;
    s.weight = weight;
    s.lineHeight = 1.15;
    s.color = color;
    s.align = align;
    return s;
}

// The About heading: a tap opens or closes the section.
class ExpansionHeader : public QAbstractButton {
public:
    ExpansionHeader(const QString& title, QWidget* parent) : QAbstractButton(parent), _title(title) {
        // Being checkable, the button flips its own state on a click and sends toggled. The panel
        // opens the section's body from that signal, and the arrow below is chosen by isChecked.
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(32);
        setAccessibleName(title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto& skin = GameUiTheme::of(this);
        if (isDown()) p.fillRect(rect(), QColor(argb(skin.labelDark).red(), argb(skin.labelDark).green(), argb(skin.labelDark).blue(), 31));
        // The title stops 24 px short of the right edge to leave room for the arrow, whose centre
        // lies 12 px from that edge and which reaches 5 px to either side.
        drawText(p, QRectF(rect()).adjusted(0, 0, -24, 0), _title, rowText(argb(skin.textLight), 700));
        // The arrow points down when closed, up when open.
        const QColor arrow = isChecked() ? argb(skin.textLight) : argb(skin.textMuted);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() - 12, height() / 2.0);
        QPainterPath path;
        if (isChecked()) {
            path.moveTo(c + QPointF(-5, 3));
            path.lineTo(c + QPointF(0, -3));
            path.lineTo(c + QPointF(5, 3));
        } else {
            path.moveTo(c + QPointF(-5, -3));
            path.lineTo(c + QPointF(0, 3));
            path.lineTo(c + QPointF(5, -3));
        }
        p.setPen(QPen(arrow, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }

private:
    QString _title;
};

// A row of the About section that opens a link on a tap.
class LinkRow : public QAbstractButton {
public:
    LinkRow(QWidget* content, std::function<void()> onTap, QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::TabFocus);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 2, 0, 2);
        // The layout makes the content a child of this row, so the row owns it from here on.
        l->addWidget(content);
        // Called without a check, so onTap must not be empty: an empty std::function throws when
        // called. linkRow keeps to this by building a LinkRow only when it has a handler.
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, QColor(255, 255, 255, 24));
    }
};

QString currentTag() { return QString::fromStdString(LocalePreferences::instance().tagInForce()); }

}  // namespace

// ----------------------------------------------------------------------------------------

GameSwitch::GameSwitch(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(44, 26);
    // A click only asks for the opposite state; _on stays as it is until setOn is called. So the
    // switch shows what its owner holds, even when the owner does not take the change.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onToggle) onToggle(!_on);
    });
}

// Does not call onToggle, so refresh can copy the stored values in without writing them back to
// the stores in a loop.
void GameSwitch::setOn(bool on) {
    if (_on == on) return;
    _on = on;
    update();
}

void GameSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& skin = GameUiTheme::of(this);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p.fillPath(path, _on ? argb(skin.accent) : QColor(0x5A, 0x50, 0x44));
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.drawPath(path);
    const double r = height() / 2.0 - 2;
    // At 44 by 26 the radius is 11 and the knob's centre is at x 13 when off and 31 when on, so it
    // ends flush with the track, which runs from 2 to 42.
    const QPointF c(_on ? width() - r - 2 : r + 2, height() / 2.0);
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.setBrush(_on ? argb(skin.labelDark) : argb(skin.textMuted));
    p.drawEllipse(c, r, r);
}

const std::vector<SettingsLanguage>& settingsLanguagesSorted() {
    static const std::vector<SettingsLanguage> sorted = [] {
        std::vector<SettingsLanguage> v = {
            {"zh_Hans", "简体中文"}, {"zh_Hant", "繁體中文"}, {"en_US", "English"},
            {"ja", "日本語"},        {"ko", "한국어"},        {"fr", "Français"},
            {"de", "Deutsch"},       {"it", "Italiano"},      {"es_ES", "Español"},
            {"pt_BR", "Português (Brasil)"}, {"ru", "Русский"}};
        // Code-unit order of the names as the screens hold them (UTF-16).
        std::sort(v.begin(), v.end(), [](const SettingsLanguage& a, const SettingsLanguage& b) {
            // This puts Latin names first, then Русский, 日本語, 简体中文, 繁體中文 and 한국어. It does not
            // depend on the system's language, so the list keeps one order everywhere.
            return QString::fromUtf8(a.nativeName) < QString::fromUtf8(b.nativeName);
        });
        return v;
    }();
    return sorted;
}

// ----------------------------------------------------------------------------------------

SettingsPanel::SettingsPanel(GameUiSkin skin, TutorialScope scope, std::function<void()> onReturnToTitle,
                             QWidget* parent)
    : QWidget(parent),
      _skin(skin),
      _scope(scope),
      _onReturnToTitle(std::move(onReturnToTitle)),
      _audio(AudioPreferences::instance()),
      _ui(UiPreferences::instance()),
      _locale(LocalePreferences::instance()),
      _tutorial(TutorialPreferences::instance()),
      _versionLabel(initialVersionLabel()) {
    const auto& t = AppLocalizations::of();
    const auto& data = GameUiTheme::data(skin);
    // The tag the list should show. It runs ahead of the language in force while the confirm
    // dialog is open, and onLanguageChanged puts it back if the change falls through.
    _selectedLocaleTag = currentTag();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // switchRow writes the new switch into the member it is given, so the object names and
    // onToggle handlers further down can only be set after these three calls.
    col->addWidget(switchRow(qs(t.settingsBgmEnabled()), _music));
    col->addWidget(switchRow(qs(t.settingsSfxEnabled()), _effects));
    col->addWidget(switchRow(qs(t.settingsShowMovePad()), _movePad));
    _music->setObjectName(QStringLiteral("settings-music"));
    _effects->setObjectName(QStringLiteral("settings-effects"));
    _movePad->setObjectName(QStringLiteral("settings-move-pad"));
    _music->onToggle = [this](bool on) {
        _audio.setBgmEnabled(on);
        if (!on) GameAudioService::instance().stopBgm();
    };
    _effects->onToggle = [this](bool on) { _audio.setSfxEnabled(on); };
    _movePad->onToggle = [this](bool on) { _ui.setShowFloatingMovePad(on); };
    // Right under the switches, so the switch just pressed stays where it was.
    // The warm ink of the title's failed-load hint marks it as a problem.
    _notKept = new GameOutlinedText(QString(), rowText(QColor(0xD9, 0xA0, 0x7A), 600, Qt::AlignLeft | Qt::AlignTop),
                                    this);
    _notKept->setObjectName(QStringLiteral("settings-not-kept"));
    // Hidden explicitly, or it would appear together with the panel. showNotKept shows it once a
    // store reports a failed write.
    _notKept->setVisible(false);
    col->addWidget(_notKept);

    // Language row.
    auto* langRow = new QWidget(this);
    auto* lr = new QHBoxLayout(langRow);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(8);
    auto* langLabel = new GameOutlinedText(qs(t.settingsLanguage()), rowText(argb(data.textLight)), langRow);
    langLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    lr->addWidget(langLabel, 1);
    _language = new QComboBox(langRow);
    _language->setObjectName(QStringLiteral("settings-language"));
    // Walked to by Tab; a language walked past is only shown until Enter takes it.
    _language->setFocusPolicy(Qt::TabFocus);
    Navigator::setWearsRing(_language);
    // The filter sees the list's keys and focus changes before the list does, which lets
    // languageKey replace the box's own key handling.
    _language->installEventFilter(this);
    for (const auto& lang : settingsLanguagesSorted()) {
        // The tag travels as the item's data and the name is only for show: showSelected and
        // chooseLanguage look a language up by tag, so the sorted order may change freely.
        _language->addItem(QString::fromUtf8(lang.nativeName), QString::fromLatin1(lang.tag));
    }
    _language->setFont(gameFont(12, 600));
    const QString ink = argb(data.labelDark).name();
    _language->setStyleSheet(QStringLiteral(
        "QComboBox { background: #E8D9B8; border: 1.5px solid #8A7048; border-radius: 4px; padding: 2px 8px;"
        " color: %1; min-height: 24px; }"
        "QComboBox::drop-down { border: none; width: 18px; }"
        "QComboBox QAbstractItemView { background: #E8D9B8; color: %1; selection-background-color: #C9B48A;"
        " selection-color: %1; border: 1.5px solid #8A7048; outline: 0; }").arg(ink));
    _language->view()->setFont(gameFont(12, 400));
    lr->addWidget(_language, 0, Qt::AlignRight | Qt::AlignVCenter);
    // A pick from the opened list goes on to onLanguageChanged without a further Enter. While
    // _updatingList is set, the change comes from the panel itself and is ignored.
    connect(_language, &QComboBox::activated, this, [this](int index) {
        if (_updatingList) return;
        onLanguageChanged(_language->itemData(index).toString());
    });
    col->addWidget(langRow);

    auto button = [this](const QString& label, const char* sub, std::function<void()> fn) {
        auto* b = new GameButton(label, QString::fromLatin1(sub), std::move(fn), this);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return b;
    };
    _replay = button(qs(_scope == TutorialScope::combat ? t.settingsReplayCombatTutorial() : t.settingsReplayTutorial()),
                     "guide", [this] {
                         auto& tut = TutorialPreferences::instance();
                         if (_scope == TutorialScope::combat) tut.requestCombatReplay();
                         else tut.requestExploreReplay();
                         closePanel();
                     });
    _replay->setObjectName(QStringLiteral("settings-replay-guide"));
    col->addWidget(_replay, 0, Qt::AlignLeft);
    // Without a callback there is no way back to the title to offer and no button is made, which
    // is why sizeButtons checks its pointers before use.
    if (_onReturnToTitle) {
        _return = button(qs(t.returnToTitle()), "title", [this] {
            // Closing may destroy the panel, and with it this handler and _onReturnToTitle. The
            // copy on the stack can still be called afterwards.
            auto cb = _onReturnToTitle;
            closePanel();
            cb();
        });
        _return->setObjectName(QStringLiteral("settings-return-to-title"));
        col->addWidget(_return, 0, Qt::AlignLeft);
    }

    // About section.
    auto* about = new QWidget(this);
    auto* ac = new QVBoxLayout(about);
    ac->setContentsMargins(0, 0, 0, 0);
    ac->setSpacing(0);
    auto* header = new ExpansionHeader(qs(t.settingsAboutSection()), about);
    header->setObjectName(QStringLiteral("settings-about-expansion"));
    _aboutHeader = header;
    ac->addWidget(header);
    _aboutBody = new QWidget(about);
    auto* body = new QVBoxLayout(_aboutBody);
    body->setContentsMargins(0, 4, 0, 4);
    body->setSpacing(12);
    // The game collects nothing; its privacy statement ships with it and opens
    // right here, so the row works without a network or a browser.
    _privacyText = new GameOutlinedText(qs(t.settingsPrivacyStatement()),
                                        rowText(argb(data.textLight), 400, Qt::AlignLeft | Qt::AlignTop), _aboutBody);
    _privacyText->setObjectName(QStringLiteral("settings-privacy-statement"));
    _privacyText->setVisible(false);
    QWidget* privacy = linkRow(qs(t.settingsPrivacyPolicy()), QString(QChar(0x203A)), [this] {
        // isVisibleTo asks for the text's own state within the section, whether or not the section
        // is on screen at the moment. The panel's height changes with it, so the overlay has to be
        // laid out again.
        _privacyText->setVisible(!_privacyText->isVisibleTo(_aboutBody));
        updateGeometry();
        if (auto* route = LandscapeOverlay::routeOf(this)) route->relayoutPanel();
    });
    privacy->setObjectName(QStringLiteral("settings-privacy"));
    body->addWidget(privacy);
    body->addWidget(_privacyText);
    auto* dev = new QWidget(_aboutBody);
    auto* dl = new QVBoxLayout(dev);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(4);
    dl->addWidget(new GameOutlinedText(qs(t.settingsDeveloper()), rowText(argb(data.textLight)), dev));
    dl->addWidget(new GameOutlinedText(qs(ExternalLinks::developerLine()), rowText(argb(data.accent)), dev));
    body->addWidget(dev);
    // Contact rows only when the build names the project's own address and number.
    if (!ExternalLinks::supportEmail().empty())
        body->addWidget(linkRow(qs(t.settingsContactEmail()), qs(ExternalLinks::supportEmail()),
                                [] { ExternalUrlLauncher::open(ExternalLinks::supportEmailUri()); }));
    if (!ExternalLinks::supportPhone().empty())
        body->addWidget(linkRow(qs(t.settingsContactPhone()), qs(ExternalLinks::supportPhone()),
                                [] { ExternalUrlLauncher::open(ExternalLinks::supportPhoneUri()); }));
    // With no handler, linkRow makes a plain row that cannot be pressed and keeps its value text
    // in _versionValue, where loadVersionLabel later writes the final label.
    body->addWidget(linkRow(qs(t.settingsVersion()), _versionLabel, nullptr));
    _aboutBody->setVisible(false);
    ac->addWidget(_aboutBody);
    connect(header, &QAbstractButton::toggled, this, [this](bool open) {
        _aboutBody->setVisible(open);
        updateGeometry();
        if (auto* route = LandscapeOverlay::routeOf(this)) route->relayoutPanel();
    });
    col->addWidget(about);

    // Subscriptions, then the loads that have not happened yet.
    _subscriptions.emplace_back(&_audio, _audio.addListener([this] {
        refresh();
        GameAudioService::instance().refreshVolumes();
    }));
    _subscriptions.emplace_back(&_ui, _ui.addListener([this] { refresh(); }));
    _subscriptions.emplace_back(&_locale, _locale.addListener([this] {
        // Takes the tag from the store again, so a language changed elsewhere shows up here. A
        // choice that is still only shown in the list gives way to it.
        _selectedLocaleTag = currentTag();
        refresh();
    }));
    // The loads come after the listeners, so a change they report reaches the panel. What was
    // loaded earlier reports nothing now and is picked up by the refresh below.
    if (!_audio.loaded()) _audio.load();
    if (!_ui.loaded()) _ui.load();
    if (!_locale.loaded()) _locale.load();
    sizeButtons();
    refresh();
    ui::later(this, [this] { loadVersionLabel(); });
}

SettingsPanel::~SettingsPanel() {
    // The listeners capture this. The stores are shared instances that live on without the panel,
    // so a listener left behind would call into a destroyed object.
    for (auto& [obj, id] : _subscriptions) obj->removeListener(id);
}

QWidget* SettingsPanel::switchRow(const QString& label, GameSwitch*& out) {
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* text = new GameOutlinedText(label, rowText(panelInk(this)), row);
    text->setStyle(rowText(argb(GameUiTheme::data(_skin).textLight)));
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->addWidget(text, 1);
    out = new GameSwitch(row);
    l->addWidget(out, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QWidget* SettingsPanel::linkRow(const QString& label, const QString& value, std::function<void()> onTap) {
    const auto& data = GameUiTheme::data(_skin);
    // Has no parent yet: it is adopted further down, by _aboutBody for a plain row or by the
    // LinkRow's layout for one that can be pressed. A new way out of this method must adopt it
    // too, or it leaks.
    auto* content = new QWidget();
    auto* l = new QHBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* a = new GameOutlinedText(label, rowText(argb(data.textLight), 600, Qt::AlignLeft | Qt::AlignTop), content);
    auto* b = new GameOutlinedText(value, rowText(argb(data.accent), 600, Qt::AlignRight | Qt::AlignTop), content);
    a->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A row whose value is only a sign ("›") leaves the whole width to its label.
    const bool sign = value.size() <= 2;
    // A real value gets three parts of the width to the label's two, about 120 px and 80 px in a
    // row 208 px wide with its gap of 8. A sign of one or two characters gets no stretch.
    l->addWidget(a, sign ? 1 : 2);
    l->addWidget(b, sign ? 0 : 3);
    // Meant for one row: a second row without a handler would take over _versionValue, and the
    // version label would then be written into the wrong text.
    if (!onTap) {
        _versionValue = b;
        content->setParent(_aboutBody);
        return content;
    }
    auto* row = new LinkRow(content, std::move(onTap), _aboutBody);
    return row;
}

// Sized again here because the scale comes from the window, and SettingsEntry::open builds the
// panel without a parent, so the constructor's call could not know it yet.
void SettingsPanel::showEvent(QShowEvent*) { sizeButtons(); }

void SettingsPanel::sizeButtons() {
    // The panel's scale is the window's: it lives in an overlay, not a play box.
    const double h = LandscapeLayout::minTouch(this, 36);
    double w = LandscapeLayout::minTouch(this, 200);
    // A label that would shrink far below its size (long German or Russian
    // guide labels) widens both buttons, as far as the panel allows.
    const auto m = GameButtonMetrics::forHeight(h, false);
    // Before the panel has a width, room equals w and nothing is widened. Later it is the panel's
    // width less 8 px, but not below the starting width.
    const double room = width() > 0 ? std::max(w, width() - 8.0) : w;
    auto shrunk = [&](const GameButton* b, double bw) {
        // Tries the label at a button width of bw. With a maxLabel of 20, a fitted size under 17
        // counts as shrunk too far.
        const auto sizes = fitButtonLabels(b->label(), b->subLabel(), m.maxLabel, h - 2 * m.padV, bw - 2 * m.padH,
                                           m.minLabel, m.maxSubLabel);
        return sizes.labelSize < 0.85 * m.maxLabel;
    };
    // Both buttons share w, so the second goes on from the width the first needed and they end up
    // equally wide. In a panel 300 px wide room is 292, so w may grow from 200 to 280 in steps of
    // 20; 300 would be too much.
    for (GameButton* b : {_replay, _return})
        while (b && w + 20 <= room && shrunk(b, w)) w += 20;
    for (GameButton* b : {_replay, _return}) {
        if (!b) continue;
        b->setFixedWidth(px(w));
        b->setButtonHeight(h);
    }
}

QString SettingsPanel::versionLabel() const { return _versionLabel; }

void SettingsPanel::loadVersionLabel() {
    const QString version = QCoreApplication::applicationVersion();
    const QString build = QCoreApplication::instance() ? QCoreApplication::instance()->property("vornBuildNumber").toString()
                                                       : QString();
    // Needs both parts: version 1.2 with build 34 reads "1.2 (34)", and if either is empty the
    // fallback label is used whole.
    _versionLabel = version.isEmpty() || build.isEmpty() ? fallbackVersionLabel()
                                                         : QStringLiteral("%1 (%2)").arg(version, build);
    if (_versionValue) _versionValue->setText(_versionLabel);
}

// Copies in one direction, from the stores to the controls, so it may run at any time and as often
// as wanted. A press that a store did not take is seen here as a switch that stays put.
void SettingsPanel::refresh() {
    _music->setOn(_audio.bgmEnabled());
    _effects->setOn(_audio.sfxEnabled());
    _movePad->setOn(_ui.showFloatingMovePad());
    showSelected();
    showNotKept();
}

WriteFailure SettingsPanel::settingNotKept() const {
    // A guide marked seen belongs here too: it shows again at the next start.
    for (WriteFailure failure : {_audio.lastWriteFailure(), _ui.lastWriteFailure(), _locale.lastWriteFailure(),
                                 _tutorial.lastWriteFailure()}) {
        // The first failure in the order of the list above wins: if both audio and language were
        // not stored, the notice gives the audio store's reason.
        if (failure != WriteFailure::none) return failure;
    }
    return WriteFailure::none;
}

void SettingsPanel::showNotKept() {
    // One notice for as long as any setting is not stored, however often the
    // player switches meanwhile; it goes once each is stored again.
    const WriteFailure failure = settingNotKept();
    const bool shown = failure != WriteFailure::none;
    if (shown) {
        const auto& t = AppLocalizations::of();
        // Written even when the notice is already up, so a changed reason shows although the
        // visibility check below returns early.
        _notKept->setText(QStringLiteral("\u26A0\uFE0F ") + qs(t.settingsNotKept(saveFailureReason(t, failure))));
    }
    // Without a change of visibility the overlay is left alone. Otherwise each refresh would lay
    // the panel out again and scroll the player back to the notice.
    if (shown == _notKept->isVisibleTo(this)) return;
    _notKept->setVisible(shown);
    updateGeometry();
    auto* route = LandscapeOverlay::routeOf(this);
    if (!route) return;
    route->relayoutPanel();
    // In a short window the panel scrolls: once it has its new height, the
    // notice is brought into view, up and down only.
    if (shown) {
        // Runs after the new layout, when the positions are right. The route and the notice are
        // asked for again inside, as the panel may have left its overlay or the setting been
        // stored meanwhile.
        ui::later(this, [this] {
            auto* r = LandscapeOverlay::routeOf(this);
            if (!r || !r->scrollArea()->widget() || !_notKept->isVisibleTo(this)) return;
            QScrollBar* bar = r->scrollArea()->verticalScrollBar();
            const int top = _notKept->mapTo(r->scrollArea()->widget(), QPoint(0, 0)).y();
            const int bottom = top + _notKept->height();
            const int view = r->scrollArea()->viewport()->height();
            // With a view of 200 px, the bar at 0 and a notice from 230 to 260, the bar moves to
            // 60. The top is checked last, so a notice taller than the view shows its beginning.
            if (bottom > bar->value() + view) bar->setValue(bottom - view);
            if (top < bar->value()) bar->setValue(top);
        });
    }
}

void SettingsPanel::showSelected() {
    _updatingList = true;
    // findData gives -1 for a tag that is not in the list, and the list then stays as it is rather
    // than going blank.
    const int index = _language->findData(_selectedLocaleTag);
    if (index >= 0) _language->setCurrentIndex(index);
    _updatingList = false;
}

// True from languageKey means the key is used up and the combo box does not see it. Opening the
// popup also takes the focus from the box, so a visible view does not count as leaving the list.
bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _language) {
        if (event->type() == QEvent::KeyPress) return languageKey(*static_cast<QKeyEvent*>(event));
        // Left without Enter: the list shows the language in force again.
        if (event->type() == QEvent::FocusOut && !_language->view()->isVisible()) showSelected();
    }
    return QWidget::eventFilter(watched, event);
}

bool SettingsPanel::languageKey(const QKeyEvent& e) {
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int count = _language->count();
    int index = _language->currentIndex();
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held Enter is swallowed without acting, so its repeats do not confirm the language
            // again and again.
            if (!e.isAutoRepeat()) onLanguageChanged(_language->currentData().toString());
            return true;
        // The arrow and page keys move by one and stop at the ends, while a letter search further
        // down wraps around.
        case Qt::Key_Up:
        case Qt::Key_PageUp: index = std::max(0, index - 1); break;
        case Qt::Key_Down:
        case Qt::Key_PageDown: index = std::min(count - 1, index + 1); break;
        case Qt::Key_Home: index = 0; break;
        case Qt::Key_End: index = count - 1; break;
        default: {
            // A letter finds the next language by its name, and only shows it: the
            // list's own search would switch at once.
            const QString text = e.text();
            // Tab, Escape and Space end here and go on to the box, so the focus can still move
            // away and the popup can still be opened.
            if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace()) return false;
            // Starts after the current entry and tries that entry last. From Deutsch, "e" finds
            // English, a second "e" Español, and a third wraps round to English. Without a match
            // the index stays.
            for (int step = 1; step <= count; ++step) {
                const int i = (index + step) % count;
                if (_language->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                    index = i;
                    break;
                }
            }
            break;
        }
    }
    // The new entry is only shown: _selectedLocaleTag is not touched, so showSelected can bring
    // the old one back if the focus leaves before Enter.
    _updatingList = true;
    _language->setCurrentIndex(index);
    _updatingList = false;
    return true;
}

// Takes a language by its tag and goes the same way as a pick in the list, confirm dialog
// included.
void SettingsPanel::chooseLanguage(const QString& tag) {
    const int index = _language->findData(tag);
    if (index >= 0) {
        _updatingList = true;
        _language->setCurrentIndex(index);
        _updatingList = false;
    }
    onLanguageChanged(tag);
}

void SettingsPanel::closePanel() {
    // Removes this panel's own route instead of whatever is on top. Does nothing while the panel
    // is in no overlay or its route has no navigator.
    if (auto* route = LandscapeOverlay::routeOf(this)) {
        if (auto* nav = Navigator::of(route)) nav->removeRoute(route);
    }
}

void SettingsPanel::onLanguageChanged(const QString& tag) {
    if (tag.isEmpty()) return;
    // The language is already in force, so there is nothing to confirm. The list is still set
    // back, as it may be showing an entry the player walked to.
    if (tag == currentTag()) {
        showSelected();
        return;
    }
    // Kept for the way back. The new tag is set before the dialog opens, so a refresh caused by
    // another setting meanwhile goes on showing the language being asked about.
    const QString previous = _selectedLocaleTag;
    _selectedLocaleTag = tag;
    showSelected();
    const auto& t = AppLocalizations::of();
    // The answer comes later, when the panel may be gone. The QPointer then reads null, where a
    // captured this would dangle.
    QPointer<SettingsPanel> self(this);
    auto panelShown = [self] {
        if (!self) return false;
        auto* route = LandscapeOverlay::routeOf(self);
        auto* nav = route ? Navigator::of(route) : nullptr;
        return nav && nav->isPresent(route);
    };
    GameConfirmDialog::show(this, qs(t.languageRestartTitle()), qs(t.languageRestartMessage()),
                            qs(t.languageRestartConfirm()), QStringLiteral("restart"), _skin,
                            [self, panelShown, previous, tag](bool yes) {
                                if (!self) return;
                                bool stored = false;
                                if (yes && panelShown()) {
                                    try {
                                        // Counts as stored only if setTag returns. When it throws,
                                        // stored stays false and the branch below restores the old
                                        // language and shows the notice.
                                        LocalePreferences::instance().setTag(tag.toStdString());
                                        stored = true;
                                    } catch (const std::exception&) {
                                        // Not stored: as if cancelled, nothing relaunches; the
                                        // notice says why.
                                    }
                                }
                                // The panel is looked for a second time because storing can run
                                // listeners, this panel's own among them. A no, a failed write and
                                // a panel that has left the stack all end here without a relaunch.
                                if (!stored || !panelShown()) {
                                    if (self) {
                                        self->_selectedLocaleTag = previous;
                                        self->showSelected();
                                        self->showNotKept();
                                    }
                                    return;
                                }
                                // The panel leaves the stack before the relaunch begins. The
                                // relaunch goes through the shared instance, not through self,
                                // which closing may have destroyed.
                                self->closePanel();
                                LocalePreferences::instance().softRelaunch();
                            });
}

// ----------------------------------------------------------------------------------------

LandscapeOverlayRoute* SettingsEntry::open(QWidget* context, GameUiSkin skin, TutorialScope scope,
                                           std::function<void()> onReturnToTitle, std::function<void()> closed) {
    GameAudioService::instance().playUiOpenPanel();
    auto* panel = new SettingsPanel(skin, scope, std::move(onReturnToTitle));
    // Two separate ends are handed over: the first callback passes the closing on to the caller
    // and drops the route's result, the second plays the closing sound.
    return LandscapeOverlay::show(
        context, skin, qs(AppLocalizations::of().settingsTitle()), panel,
        [closed = std::move(closed)](std::optional<QVariant>) {
            if (closed) closed();
        },
        [] { GameAudioService::instance().playUiClosePanel(); });
}

SettingsGearButton::SettingsGearButton(GameUiSkin skin, double size, TutorialScope scope,
                                       std::function<void()> onReturnToTitle, QWidget* parent)
    : GameIconButton(size, parent) {
    setSemanticsLabel(qs(AppLocalizations::of().settingsMenuLabel()));
    setObjectName(QStringLiteral("settings-gear"));
    const QColor ink = argb(GameUiTheme::data(skin).labelDark);
    // The colour is captured by value because the painter runs long after this constructor has
    // returned.
    setIconPainter([ink](QPainter& p, const QRectF& box) {
        // A cog of eight teeth, 0.45 of the button.
        const double side = box.width() * 0.45;
        const QPointF c = box.center();
        // For a box 40 px wide the cog is 18 across: the teeth reach a radius of 9, the gaps
        // between them 6.48 and the hole 2.88.
        const double ro = side / 2, ri = ro * 0.72, hole = ro * 0.32;
        QPainterPath cog;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
            // The circle is cut into 16 slices of 22.5 degrees, the first from -11.25 to 11.25.
            // Even slices are teeth and odd ones gaps; neighbours meet at the same angle with
            // different radii, which draws the straight side of a tooth.
            const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
            const double r = (i % 2 == 0) ? ro : ri;
            const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
            const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
            if (i == 0) cog.moveTo(p0);
            else cog.lineTo(p0);
            cog.lineTo(p1);
        }
        cog.closeSubpath();
        QPainterPath h;
        h.addEllipse(c, hole, hole);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // The hole is cut out of the shape instead of painted over, so the button's own face shows
        // through it.
        p.fillPath(cog.subtracted(h), ink);
        p.restore();
    });
    QPointer<SettingsGearButton> self(this);
    // The gear always offers the exploration guide; the combat screen reaches
    // its own guide through the pause menu.
    (void)scope;
    // The handler holds its own copies of the skin and the callback, and a QPointer to the gear,
    // so a press that arrives after the gear is gone opens nothing.
    setOnPressed([self, skin, onReturnToTitle] {
        if (self) SettingsEntry::open(self, skin, TutorialScope::explore, onReturnToTitle);
    });
}

}  // namespace vorn

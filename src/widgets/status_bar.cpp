/*
 * Draws the session's stats as one row, followed by the map button and the settings gear, and
 * counts gold up or down when it changes. Controller notifications arrive in onController(), which
 * answers a new pulse with a toast and a count-up; refresh() also renews the button label and the
 * gear. stats() builds the row that measuring, layout and painting all walk. relayout() settles
 * the shared _party, _markIconOnly and _fit, which stats() and placed() read afterwards, so
 * painting depends on the last layout.
 */
#include "widgets/status_bar.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/exploration/exploration_model.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/settings/settings_overlay.h"
#include "ui/ui_timing.h"
#include "widgets/gold_delta_toast.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The size is the caller's to scale: widths are measured at full size, while painting passes a
// size already multiplied by _fit.
TextStyle valueStyle(const QWidget* w, double size) {
    TextStyle s;
    s.size = size;
    s.weight = 700;
    s.color = argb(GameUiTheme::of(w).textLight);
    s.strokeColor = QColor::fromRgba(0xCC0A0806);
    s.strokeWidth = 1.15;
    s.lineHeight = 1.15;
    s.align = Qt::AlignLeft | Qt::AlignVCenter;
    return s;
}

}  // namespace

StatusBar::StatusBar(GameController& controller, QWidget* parent)
    : GamePanel(parent), _controller(controller), _gold(new QVariantAnimation(this)),
      _mapToggle(new GameButton(this)), _bagStat(new QWidget(this)) {
    setObjectName(QStringLiteral("status-bar"));
    setDark(true);
    setBorder(true);
    setTextured(false);
    // This child paints nothing; relayout() lays it over the painted bag stat, and mouse events
    // pass through it.
    _bagStat->setObjectName(QStringLiteral("bag-icon"));
    _bagStat->setAttribute(Qt::WA_TransparentForMouseEvents);
    _mapToggle->setObjectName(QStringLiteral("map-toggle"));
    _mapToggle->setSubLabel(QStringLiteral("map"));
    _mapToggle->setNineSlice(true);
    _mapToggle->setSemanticsLabel(qs(AppLocalizations::of().cmdToggleMap()));
    _mapToggle->setOnPressed([this] { _controller.toggleMap(); });
    // Gold and pulse serial start from the present state, so a pulse that came before the bar was
    // made is neither counted up nor shown as a toast.
    _displayedGold = _controller.session ? _controller.session->gold : 0;
    if (_controller.uiPulse) _lastPulseSerial = _controller.uiPulse->serial;
    // The animation runs from 0 to 1 and the gold is worked out from it, so a new count needs just
    // new end points. From 100 to 150, an eased value of 0.5 shows 125.
    _gold->setStartValue(0.0);
    _gold->setEndValue(1.0);
    _gold->setEasingCurve(QEasingCurve::OutCubic);
    connect(_gold, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _displayedGold = static_cast<int>(std::lround(_goldFrom + (_goldTo - _goldFrom) * v.toDouble()));
        update();
        // Counting past a power of ten widens the gold and moves what follows it.
        relayoutIfMoved();
    });
    _listener = _controller.addListener([this] { onController(); });
    refresh();
}

// The listener captures this, so it must not outlive the bar.
StatusBar::~StatusBar() { _controller.removeListener(_listener); }

GoldDeltaToast* StatusBar::toast() const { return _toast; }

bool StatusBar::countingUp() const { return _gold->state() == QAbstractAnimation::Running; }

void StatusBar::onController() {
    const GameSession* s = _controller.session.get();
    if (!s) return;
    // The warning mark adds a stat to the row, so its coming or going needs a new layout.
    if (_controller.saveFailure.has_value() != _showsUnsaved) {
        _showsUnsaved = _controller.saveFailure.has_value();
        relayout();
        update();
    }
    // The serial marks a pulse as handled, so later notifications carrying the same pulse do not
    // replay it. Returning here leaves the shown gold to the animation, whose ticks repaint and
    // check the layout.
    if (_controller.uiPulse && _controller.uiPulse->serial != _lastPulseSerial) {
        _lastPulseSerial = _controller.uiPulse->serial;
        if (auto d = _controller.uiPulse->goldDelta; d && *d != 0) showToast(*d);
        animateGoldTo(s->gold);
        return;
    }
    // Gold that changed without a new pulse is shown at once, unless a count-up is running: until
    // it ends, the animation owns the shown number.
    if (s->gold != _displayedGold && !countingUp()) {
        _displayedGold = s->gold;
        update();
    }
    relayoutIfMoved();
}

// Starts from the number on screen, not from the last target, so an interrupted count does not
// jump: a count from 100 to 150 that is cut off at 125 by a new target of 170 goes on from 125.
// The stop comes first because start() does nothing on a running animation.
void StatusBar::animateGoldTo(int target) {
    _goldFrom = _displayedGold;
    _goldTo = target;
    _gold->stop();
    _gold->setDuration(std::max(1, ui::scaledMs(countUpMs)));
    _gold->start();
}

// At most one toast is up: a new change rewrites the one on show. Both paths end in relayout(), as
// the toast takes room beside the gold.
void StatusBar::showToast(int delta) {
    _toastDelta = delta;
    if (_toast) {
        _toast->setDelta(delta);
    } else {
        _toast = new GoldDeltaToast(delta, [this] {
            _toastDelta.reset();
            // Deleted later rather than at once, since this callback may be running inside the
            // toast's own code.
            if (_toast) _toast->deleteLater();
            _toast = nullptr;
            relayout();
        }, this);
        _toast->show();
    }
    relayout();
}

// The order here is the order on screen. The flags after the text are, in turn, the HP bar, the
// toast, the bag and the party. The party is left out while _party is empty, as it is until
// relayout() fills it.
std::vector<StatusBar::Stat> StatusBar::stats() const {
    std::vector<Stat> out;
    const GameSession* s = _controller.session.get();
    if (!s) return out;
    auto n = [](long long v) { return QString::number(v); };
    out.push_back({QStringLiteral("❤️"), n(s->playerHp) + "/" + n(s->playerMaxHp), true});
    out.push_back({QStringLiteral("⚔️"), n(s->totalAtk())});
    out.push_back({QStringLiteral("🛡️"), n(s->totalDef())});
    out.push_back({QStringLiteral("💰"), n(_displayedGold), false, _toastDelta.has_value()});
    out.push_back({QStringLiteral("🏆"), n(s->score)});
    out.push_back({QStringLiteral("🎒"), n(s->totalWeight()) + "/" + n(s->bagCapacity()), false, false, true});
    if (!s->companionList.empty() && !_party.isEmpty())
        out.push_back({QStringLiteral("👥"), _party, false, false, false, true});
    // Stays while saving fails, so a player never leaves believing it is kept.
    if (_controller.saveFailure) {
        out.push_back({QStringLiteral("⚠️"), _markIconOnly ? QString() : qs(AppLocalizations::of().saveFailedMark())});
    }
    return out;
}

QStringList StatusBar::statTexts() const {
    QStringList out;
    for (const auto& st : stats()) out << st.emoji + " " + st.value;
    return out;
}

double StatusBar::hpBarValue() const {
    const GameSession* s = _controller.session.get();
    return s ? hpFraction(s->playerHp, s->playerMaxHp) : 0;
}

// The width at full scale; callers multiply it by _fit. The parts must match those in placed(): at
// scale 1 the icon takes 22 + 2 and the HP bar 72 + 3, then comes the text.
double StatusBar::statWidth(const Stat& st) const {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double e = 22 * s;
    double w = e + 2;
    if (st.hpBar) w += 72 * s + 3;
    // Numbers are measured at their widest digits, so a count-up never shifts the row.
    QString probe = st.value;
    // The party's text is measured as it stands, because relayout() cuts it to the exact room
    // left.
    if (!st.party) {
        for (QChar& c : probe) {
            if (c.isDigit()) c = QLatin1Char('8');
        }
    }
    w += measureText(probe, valueStyle(this, e), 0).size.width() + 1;
    if (st.toast && _toast) w += 4 + _toast->sizeHint().width();
    return w;
}

void StatusBar::refresh() {
    const auto& t = AppLocalizations::of();
    const bool hasSession = _controller.session != nullptr;
    setVisible(hasSession);
    const QString toggle = qs(_controller.mapVisible ? t.cmdMapOn() : t.cmdMapOff());
    if (toggle != _mapToggle->label()) _mapToggle->setLabel(toggle);
    const GameUiSkin skin = GameUiTheme::skinForMapLayer(_controller.mapLayer);
    // The gear gets its skin when it is made, so a change of map layer that changes the skin means
    // a new gear. A child added to a bar already on screen stays hidden until show() is called.
    if (!_gear || _gearSkin != static_cast<int>(skin)) {
        delete _gear;
        QPointer<StatusBar> self(this);
        _gear = new SettingsGearButton(skin, LandscapeLayout::minTouch(this, 32), TutorialScope::explore, [self] {
            if (self && ScreenGuard(self).shown()) GameExit::returnToTitle(self, self->_controller);
        }, this);
        _gearSkin = static_cast<int>(skin);
        _gear->show();
    }
    onController();
    // Runs whatever onController() did, since the button's label or the gear may have changed
    // while the stats did not.
    relayout();
    update();
}

// The tallest of a text line, a button and the HP bar, plus 12 scaled units of padding. At scale 1
// with a button of 32, that is 32 + 12 = 44.
QSize StatusBar::sizeHint() const {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double h = std::max({22 * s * 1.15, LandscapeLayout::minTouch(this, 32), 12 * s}) + 12 * s;
    return {400, px(h)};
}

void StatusBar::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    relayout();
}

void StatusBar::showEvent(QShowEvent* e) {
    GamePanel::showEvent(e);
    relayout();
}

// Sums up what can move the row. Digits become 8, as in statWidth(), so 120 turning to 119 keeps
// the key while 99 turning to 100 changes it. The party goes in as its full text, since the cut
// one is itself a result of the layout.
QString StatusBar::layoutKey() const {
    QString key = _toast ? QStringLiteral("t") : QString();
    if (const GameSession* s = _controller.session.get()) key += qs(partyText(*s));
    for (const auto& st : stats()) {
        if (st.party) continue;
        key += QLatin1Char('|');
        for (QChar c : st.value) key += c.isDigit() ? QLatin1Char('8') : c;
    }
    return key;
}

void StatusBar::relayoutIfMoved() {
    if (layoutKey() != _laidOutFor) relayout();
}

void StatusBar::relayout() {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double gap = 8 * s;
    const double btnH = LandscapeLayout::minTouch(this, 32);
    // The map button widens for a label that would not fit at its floor. It is
    // measured at its full height only when the label or that height changed:
    // shown shrunk, it would otherwise be measured at two heights on every pass.
    const AppLocalizations* texts = &AppLocalizations::of();  // the language picks the label's font
    if (_mapToggle->label() != _measuredLabel || btnH != _measuredHeight || texts != _measuredTexts) {
        _mapToggle->setButtonHeight(btnH);
        _measuredLabel = _mapToggle->label();
        _measuredTexts = texts;
        _measuredHeight = btnH;
        _neededMapWidth = _mapToggle->neededWidth();
    }
    const double btnW = std::max(LandscapeLayout::minTouch(this, 68), _neededMapWidth);
    const double gearSide = LandscapeLayout::minTouch(this, 32);
    const double avail = std::max(1.0, width() - 20 * s);
    // The party takes the room the rest of the row leaves, cut only past it.
    _party = _controller.session ? qs(partyText(*_controller.session)) : QString();
    // Each stat brings the gap that follows it, and the button and gear bring the one between
    // them.
    auto naturalWidth = [&](const std::vector<Stat>& stats, bool withParty) {
        double w = btnW + gap + gearSide;
        for (const auto& st : stats) {
            if (withParty || !st.party) w += statWidth(st) + gap;
        }
        return w;
    };
    // Where the row has no room for the mark's words, the warning sign alone
    // stands for them rather than the whole row shrinking below readable.
    _markIconOnly = false;
    if (_controller.saveFailure && naturalWidth(stats(), false) > avail) _markIconOnly = true;
    if (!_party.isEmpty()) {
        const double others = naturalWidth(stats(), false);
        const double e = 22 * s;
        // Takes off what the party needs besides its text: icon, spacing and gap. At scale 1, with
        // 800 available and 650 used by the others, 800 - 650 - 25 - 8 leaves 117.
        const double room = avail - others - (e + 2 + 1) - gap;
        _party = cutToWidth(_party, valueStyle(this, e), room);
    }
    const auto row = stats();
    const double natural = naturalWidth(row, true);
    const double availH = std::max(1.0, height() - 12 * s);
    // One factor shrinks the whole row, never enlarging it, and the tighter of width and height
    // decides: a natural width of 1000 in 800 gives 0.8.
    _fit = std::min({1.0, avail / std::max(1.0, natural), availH / std::max(btnH, gearSide)});
    const double left = 10 * s, mid = height() / 2.0;
    double x = left;
    for (const auto& st : row) {
        const double w = statWidth(st) * _fit;
        if (st.bag) _bagStat->setGeometry(px(x), px(mid - 11 * s * _fit), px(w), px(22 * s * _fit));
        if (st.toast && _toast) {
            const QSize th = _toast->sizeHint();
            // The toast keeps its own size whatever the fit. The sum puts its centre 9 pixels
            // above the middle of the bar.
            _toast->setGeometry(px(x + w - th.width() * _fit), px(mid - (th.height() - 18) / 2.0 - 18), th.width(),
                               th.height());
            _toast->raise();
        }
        x += w + gap * _fit;
    }
    _mapToggle->setFixedSize(px(btnW * _fit), px(btnH * _fit));
    _mapToggle->setButtonHeight(btnH * _fit);
    _mapToggle->move(px(x), px(mid - btnH * _fit / 2));
    x += btnW * _fit + gap * _fit;
    if (_gear) {
        _gear->setSide(gearSide * _fit);
        _gear->setFixedSize(px(gearSide * _fit), px(gearSide * _fit));
        _gear->move(px(x), px(mid - gearSide * _fit / 2));
    }
    // Taken last, because the key depends on the party and mark settled above; an earlier one
    // could differ and set off another layout.
    _laidOutFor = layoutKey();
    update();
}

// Walks the row with the same start, widths and gaps as relayout(), so the two must change
// together or the toast and buttons drift from the painted stats. At scale 1 and full fit the HP
// icon spans 10 to 32, its bar 34 to 106, and its text starts at 109.
std::vector<StatusBar::Placed> StatusBar::placed() const {
    std::vector<Placed> out;
    const double s = LandscapeLayout::uiScaleOf(this);
    const double e22 = 22 * s * _fit;
    const double gap = 8 * s * _fit;
    const double mid = height() / 2.0;
    double x = 10 * s;
    for (auto& st : stats()) {
        // Measured before the stat is moved from on the next line.
        const double w = statWidth(st) * _fit;
        Placed pl{std::move(st), {}, {}, {}};
        double cx = x;
        pl.icon = QRectF(cx, mid - e22 / 2, e22, e22);
        cx += e22 + 2;
        if (pl.stat.hpBar) {
            pl.hpBar = QRectF(cx, mid - 6 * s * _fit, 72 * s * _fit, 12 * s * _fit);
            cx += 72 * s * _fit + 3;
        }
        pl.text = QRectF(cx, mid - e22 * 0.7, x + w - cx + 2, e22 * 1.4);
        out.push_back(std::move(pl));
        x += w + gap;
    }
    return out;
}

// Gives the room the real text takes, which can be narrower than its slot, as slots are measured
// with every digit an 8.
std::vector<QRectF> StatusBar::statTextRects() const {
    std::vector<QRectF> out;
    const double s = LandscapeLayout::uiScaleOf(this);
    const TextStyle vs = valueStyle(this, 22 * s * _fit);
    for (const Placed& pl : placed()) {
        const QSizeF used = measureText(pl.stat.value, vs, 0).size;
        out.emplace_back(pl.text.left(), pl.text.center().y() - used.height() / 2, used.width(), used.height());
    }
    return out;
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    _backdrop.paint(p, this);
    // Without a session the backdrop alone is drawn.
    if (!_controller.session) return;
    const double e22 = 22 * LandscapeLayout::uiScaleOf(this) * _fit;
    const TextStyle vs = valueStyle(this, e22);
    for (const Placed& pl : placed()) {
        drawEmojiIcon(p, pl.icon, pl.stat.emoji, e22 * 0.9);
        if (pl.stat.hpBar) GameProgressBar::paintBar(p, pl.hpBar, hpBarValue());
        drawText(p, pl.text, pl.stat.value, vs);
    }
}

}  // namespace vorn

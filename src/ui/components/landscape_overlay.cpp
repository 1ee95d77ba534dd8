#include "ui/components/landscape_overlay.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
constexpr const char* kCloseButton = "assets/ui/button_red_close.png";
constexpr const char* kScrollsItself = "vornScrollsItself";
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QColor panelInk(const QWidget* w) { return argb(GameUiTheme::of(w).textLight); }
QColor panelInkSecondary(const QWidget* w) { return argb(GameUiTheme::of(w).textMuted); }

LandscapeOverlayRoute::LandscapeOverlayRoute(GameUiSkin skin, const QString& title, QWidget* body, QSize screenSize,
                                             QWidget* parent)
    : QWidget(parent), _title(title), _screenSize(screenSize), _body(body) {
    setAccessibleName(title);
    _scope = new GameSkinScope(skin, this);
    auto* panel = new GamePanel(_scope);
    panel->setDark(true);
    panel->setBorder(true);
    panel->setPadding(QMargins(12, 10, 12, 10));
    _panel = panel;

    const double scale = LandscapeLayout::uiScaleForHeight(screenSize.height());
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(px(8 * scale));
    titleRow->setContentsMargins(0, 0, 0, 0);
    _close = new GameIconButton(LandscapeLayout::minTouchForScale(scale, 44), panel);
    _close->setImageAsset(QString::fromLatin1(kCloseButton));
    _close->setSemanticsLabel(qs(AppLocalizations::of().close()));
    _close->setOnPressed([this] {
        if (auto* nav = Navigator::of(this)) nav->removeRoute(this);
    });
    Navigator::setSkippedByInitialFocus(_close);
    TextStyle ts;
    ts.size = 14 * scale;
    ts.weight = 700;
    ts.lineHeight = 1.15;
    ts.color = argb(GameUiTheme::data(skin).textLight);
    ts.align = Qt::AlignLeft | Qt::AlignVCenter;
    _titleText = new GameOutlinedText(title, ts, panel);
    _titleText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titleRow->addWidget(_close, 0, Qt::AlignVCenter);
    titleRow->addWidget(_titleText, 1);
    column->addLayout(titleRow);

    _scroll = new QScrollArea(panel);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    _scroll->setWidget(body);
    body->installEventFilter(this);
    column->addWidget(_scroll, 1);
    relayoutPanel();
}

QSize LandscapeOverlayRoute::bodyRoom() const {
    const QSizeF screen(_screenSize);
    const int innerW = px(LandscapeLayout::overlayPanelWidth(screen)) - 24;
    const int titleH = std::max(_close->height(), _titleText->heightForWidth(innerW - _close->width() - 8));
    return {innerW, px(0.92 * screen.height()) - (10 + 10 + titleH + 8 + 2)};
}

void LandscapeOverlayRoute::relayoutPanel() {
    const bool own = _body->property(kScrollsItself).toBool();
    const QSizeF screen(_screenSize);
    const double width = LandscapeLayout::overlayPanelWidth(screen);
    const double maxH = 0.92 * screen.height();
    const int innerW = px(width) - 24;
    int bodyH = _body->hasHeightForWidth() ? _body->heightForWidth(innerW) : _body->sizeHint().height();
    bodyH = std::max({bodyH, _body->minimumHeight(), _body->minimumSizeHint().height()});
    const int titleH = std::max(_close->height(), _titleText->heightForWidth(innerW - _close->width() - 8));
    const int contentH = 10 + 10 + titleH + 8 + bodyH + 2;
    const int h = std::min(contentH, px(maxH));
    // The bar shows only for a body taller than the panel can be, and never for
    // one that scrolls itself. Left to the scroll area, a bar shown while the
    // panel was still being sized stays: it narrows the body, whose lines then
    // wrap once more, and the body no longer fits the height measured here.
    _scroll->setVerticalScrollBarPolicy(!own && contentH > h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    int x, y;
    if (LandscapeLayout::useCenteredOverlay(screen)) {
        x = px((screen.width() - width) / 2);
        y = px((screen.height() - h) / 2.0);
    } else {
        x = px(screen.width() - width - 8);
        y = px((screen.height() - h) / 2.0);
    }
    _panel->setGeometry(x, y, px(width), h);
    _panel->setObjectName(QStringLiteral("landscape-overlay-panel"));
}

bool LandscapeOverlayRoute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _body && (event->type() == QEvent::LayoutRequest)) relayoutPanel();
    return QWidget::eventFilter(watched, event);
}

void LandscapeOverlayRoute::resizeEvent(QResizeEvent*) {
    _scope->setGeometry(rect());
    // The route covers the window: a resized window places and sizes the panel anew.
    if (!size().isEmpty() && size() != _screenSize) {
        _screenSize = size();
        relayoutPanel();
    }
}

void LandscapeOverlayRoute::keyPressEvent(QKeyEvent* e) {
    // A key pressed with the focus outside the body (on the close button, or on
    // the route itself) is offered to the body first: a bag's detail closes
    // before the bag does. What the body leaves goes on to the navigator.
    QWidget* f = window()->focusWidget();
    const bool back = e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back;
    if (back && !_offering && _body && !(f && (f == _body || _body->isAncestorOf(f)))) {
        // The body's refusal travels back up through this route: offered once.
        _offering = true;
        e->ignore();
        QCoreApplication::sendEvent(_body, e);
        _offering = false;
        if (e->isAccepted()) return;
    }
    e->ignore();
}

void LandscapeOverlayRoute::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(LandscapeOverlay::barrierColor));
}

void LandscapeOverlayRoute::mousePressEvent(QMouseEvent* e) {
    // A press on the dimmed backdrop (not on the panel) closes without a value.
    if (!_panel->geometry().contains(e->position().toPoint())) {
        if (auto* nav = Navigator::of(this)) nav->removeRoute(this);
    }
    e->accept();
}

LandscapeOverlayRoute* LandscapeOverlay::show(QWidget* context, GameUiSkin skin, const QString& title, QWidget* body,
                                              RouteResult onClosed, std::function<void()> onDismiss) {
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        delete body;
        return nullptr;
    }
    const QSize screen = nav->window() ? nav->window()->size() : nav->size();
    auto* route = new LandscapeOverlayRoute(skin, title, body, screen, nav);
    nav->pushOverlay(route, fadeMs,
                     [onClosed = std::move(onClosed), onDismiss = std::move(onDismiss)](std::optional<QVariant> v) {
                         if (onDismiss) onDismiss();
                         if (onClosed) onClosed(std::move(v));
                     });
    return route;
}

void LandscapeOverlay::setBodyScrollsItself(QWidget* body, bool scrolls) { body->setProperty(kScrollsItself, scrolls); }

LandscapeOverlayRoute* LandscapeOverlay::routeOf(const QWidget* inside) {
    for (const QWidget* p = inside; p; p = p->parentWidget()) {
        if (auto* r = qobject_cast<LandscapeOverlayRoute*>(const_cast<QWidget*>(p))) return r;
    }
    return nullptr;
}

void LandscapeOverlay::close(const QWidget* inside, std::optional<QVariant> value) {
    // This overlay only: a page or panel another flow pushed above it meanwhile stays.
    if (auto* route = routeOf(inside)) {
        if (auto* nav = Navigator::of(route)) nav->removeRoute(route, std::move(value));
    }
}

bool GameConfirmDialog::isOpen(const QWidget* context) {
    Navigator* nav = Navigator::of(context);
    if (!nav) return false;
    for (QWidget* r : nav->routes()) {
        if (r && r->property("vornConfirmDialog").toBool()) return true;
    }
    return false;
}

namespace {

// The message of a question or a notice. It is as tall as its lines while the
// panel has that room above the buttons; past that it scrolls on its own, so
// the answers under it always show whole.
class DialogMessage : public QScrollArea {
public:
    // `below` is the height the body keeps under the message for its buttons.
    DialogMessage(GameOutlinedText* text, int below, QWidget* parent) : QScrollArea(parent), _text(text), _below(below) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
        setWidget(text);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return std::min(_text->heightForWidth(w), room()); }
    QSize sizeHint() const override {
        const QSize lines = _text->sizeHint();
        return {lines.width(), std::min(lines.height(), room())};
    }
    QSize minimumSizeHint() const override { return {0, std::min(_text->sizeHint().height(), room())}; }

protected:
    void showEvent(QShowEvent* e) override {
        QScrollArea::showEvent(e);
        // The room follows the window: a resized window measures the message anew.
        if (QWidget* win = window(); win && win != _watched) {
            win->installEventFilter(this);
            _watched = win;
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _watched && event->type() == QEvent::Resize) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* e) override {
        // The bar only when the lines at the full width are taller than the
        // box: a bar the area kept from a smaller pass would wrap them once more.
        const bool bar = _text->heightForWidth(width()) > height();
        setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        QScrollArea::resizeEvent(e);
    }

private:
    // The height the panel leaves for the message; at least one line, however short the window.
    int room() const {
        const auto* route = LandscapeOverlay::routeOf(this);
        const int line = _text->sizeHint().height();
        return route ? std::max(line, route->bodyRoom().height() - _below) : QWIDGETSIZE_MAX;
    }

    GameOutlinedText* _text;
    int _below;
    QPointer<QWidget> _watched;
};

// The body of a question or a notice: the message, then the cancel button (a
// question only) above the main one. `done` gets nullopt when the dialog closed
// without an answer (Escape, the backdrop, a second question that never showed).
LandscapeOverlayRoute* showDialog(QWidget* context, const QString& title, const QString& message,
                                  const QString& confirmLabel, const QString& confirmSubLabel, GameUiSkin skin,
                                  std::function<void(std::optional<bool>)> done,
                                  const std::optional<QString>& cancelLabel, const QString& cancelSubLabel,
                                  bool question) {
    Navigator* nav = Navigator::of(context);
    if (GameConfirmDialog::isOpen(context)) {
        // One question at a time: a second one is closed unanswered without showing.
        if (done) ui::later(nav, [done = std::move(done)] { done(std::nullopt); });
        return nullptr;
    }
    const QSize screen = nav && nav->window() ? nav->window()->size() : QSize(1280, 720);
    const double scale = LandscapeLayout::uiScaleForHeight(screen.height());
    const double chipH = ExplorationLayoutConstants::chipHeightForScale(scale);

    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    TextStyle ms;
    ms.size = 13;
    ms.weight = 600;
    ms.lineHeight = 1.15;
    ms.align = Qt::AlignLeft | Qt::AlignTop;
    ms.color = argb(GameUiTheme::data(skin).textLight);
    constexpr int gap = 12, between = 8;
    const int buttonH = std::max(1, px(chipH));
    col->addWidget(new DialogMessage(new GameOutlinedText(message, ms), gap + buttonH + (question ? between + buttonH : 0),
                                     body));
    col->addSpacing(gap);
    if (question) {
        auto* cancel = new GameButton(cancelLabel.value_or(qs(AppLocalizations::of().cancel())), cancelSubLabel,
                                      [body] { LandscapeOverlay::close(body, false); }, body);
        cancel->setObjectName(QStringLiteral("confirm-cancel"));
        cancel->setButtonHeight(chipH);
        col->addWidget(cancel);
        col->addSpacing(between);
    }
    auto* confirm = new GameButton(confirmLabel, confirmSubLabel, [body] { LandscapeOverlay::close(body, true); }, body);
    confirm->setObjectName(QStringLiteral("confirm-ok"));
    confirm->setDanger(question);
    confirm->setButtonHeight(chipH);
    col->addWidget(confirm);
    LandscapeOverlay::setBodyScrollsItself(body);
    auto* route = LandscapeOverlay::show(context, skin, title, body, [done = std::move(done)](std::optional<QVariant> v) {
        if (!done) return;
        if (v) done(v->toBool());
        else done(std::nullopt);
    });
    if (route) route->setProperty("vornConfirmDialog", true);
    return route;
}

}  // namespace

LandscapeOverlayRoute* GameConfirmDialog::show(QWidget* context, const QString& title, const QString& message,
                                               const QString& confirmLabel, const QString& confirmSubLabel,
                                               GameUiSkin skin, std::function<void(bool)> done,
                                               const std::optional<QString>& cancelLabel) {
    return ask(context, title, message, confirmLabel, confirmSubLabel, skin,
               [done = std::move(done)](std::optional<bool> answer) {
                   if (done) done(answer.value_or(false));
               },
               cancelLabel);
}

LandscapeOverlayRoute* GameConfirmDialog::ask(QWidget* context, const QString& title, const QString& message,
                                              const QString& confirmLabel, const QString& confirmSubLabel,
                                              GameUiSkin skin, std::function<void(std::optional<bool>)> done,
                                              const std::optional<QString>& cancelLabel,
                                              const QString& cancelSubLabel) {
    return showDialog(context, title, message, confirmLabel, confirmSubLabel, skin, std::move(done), cancelLabel,
                      cancelSubLabel, true);
}

LandscapeOverlayRoute* GameNoticeDialog::show(QWidget* context, const QString& title, const QString& message,
                                              const QString& buttonLabel, GameUiSkin skin, std::function<void()> done) {
    std::function<void(std::optional<bool>)> closed;
    if (done) closed = [done = std::move(done)](std::optional<bool>) { done(); };
    return showDialog(context, title, message, buttonLabel, QStringLiteral("ok"), skin, std::move(closed), std::nullopt,
                      QString(), false);
}

}  // namespace vorn

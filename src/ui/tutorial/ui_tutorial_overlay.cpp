#include "ui/tutorial/ui_tutorial_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
const QColor kDim(0, 0, 0, 184);  // black at 72%
}  // namespace

void paintTutorialSpotlight(QPainter& p, const QRectF& canvas, const std::optional<QRectF>& target, QColor dim) {
    if (!target) {
        p.fillRect(canvas, dim);
        return;
    }
    const QRectF hole = target->adjusted(-6, -6, 6, 6);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(canvas);
    path.addRoundedRect(hole, 8, 8);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, dim);
    QPen pen(QColor(255, 255, 255, 140), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(hole, 8, 8);
    p.restore();
}

UiTutorialOverlay::UiTutorialOverlay(std::vector<UiTutorialStep> steps, std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), _steps(std::move(steps)), _onFinish(std::move(onFinish)) {
    setObjectName(QStringLiteral("tutorial-overlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    const auto& t = AppLocalizations::of();
    _card = new GamePanel(this);
    _card->setObjectName(QStringLiteral("tutorial-card"));
    _card->setDark(true);
    _card->setBorder(true);
    _card->setTextured(false);
    _card->setFrameOpacity(0.52);
    _text = new GameOutlinedText(QString(), TextStyle{}, _card);
    _skip = new GameButton(qs(t.tutorialSkip()), QStringLiteral("skip"), [this] { skip(); }, _card);
    _skip->setObjectName(QStringLiteral("tutorial-skip"));
    _next = new GameButton(qs(t.tutorialNext()), QStringLiteral("next"), {}, _card);
    _next->setObjectName(QStringLiteral("tutorial-next"));
    _next->setDanger(true);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // The first step is being prepared from the start: taps wait for it.
    _busy = true;
    refreshCard();
    ui::later(this, [this] { showStep(0); });
}

const QString& UiTutorialOverlay::message() const { return _text->text(); }

bool UiTutorialOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void UiTutorialOverlay::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (QWidget* f = QApplication::focusWidget(); f && f != this && !isAncestorOf(f)) _focusBefore = f;
    ringNext();
}

void UiTutorialOverlay::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // The keys go back where they were before the guide, not to the next button
    // beneath it, which Enter would then press.
    QWidget* f = QApplication::focusWidget();
    if (f && (f == this || isAncestorOf(f)) && _focusBefore && _focusBefore->isVisible() && _focusBefore->isEnabled()) {
        _focusBefore->setFocus(Qt::OtherFocusReason);
    }
}

// Enter goes on with the guide, so the ring is on Next from the moment a step shows
// (while a step is being prepared Next takes no press, and no focus).
void UiTutorialOverlay::ringNext() {
    if (!_finished && isVisible() && _next->isEnabled()) {
        _next->setFocus(Qt::OtherFocusReason);
        Navigator::ringFollowsFocus(_next);
    }
}

void UiTutorialOverlay::showStep(int index) {
    if (_finished || index >= static_cast<int>(_steps.size())) return;
    const int generation = ++_generation;
    _busy = true;
    refreshCard();
    QPointer<UiTutorialOverlay> self(this);
    auto measure = [self, generation] {
        if (!self || self->_finished || generation != self->_generation) return;
        // The target is measured once the frame that may have shown it is done.
        ui::later(self, [self, generation] { self->measureThen(generation, false); });
    };
    if (const auto& before = _steps[index].beforeShow) before(measure);
    else measure();
}

void UiTutorialOverlay::measureThen(int generation, bool retry) {
    if (_finished || generation != _generation) return;
    std::optional<QRectF> r = rectForTarget(_steps[_index].target);
    if (!r && !retry) {
        // One retry: a part laid out a little late still gets its spotlight.
        QPointer<UiTutorialOverlay> self(this);
        ui::after(this, retryMs, [self, generation] {
            if (self) ui::later(self, [self, generation] { self->measureThen(generation, true); });
        });
        return;
    }
    _busy = false;
    _targetRect = r;
    refreshCard();
    ringNext();
}

std::optional<QRectF> UiTutorialOverlay::rectForTarget(const QString& name) const {
    QWidget* root = parentWidget();
    if (!root || name.isEmpty() || width() <= 0 || height() <= 0) return std::nullopt;
    auto* target = root->findChild<QWidget*>(name);
    if (!target || target == this || !target->isVisible() || target->width() <= 0 || target->height() <= 0)
        return std::nullopt;
    const QPoint topLeft = mapFromGlobal(target->mapToGlobal(QPoint(0, 0)));
    return QRectF(QPointF(topLeft), QSizeF(target->size()));
}

bool UiTutorialOverlay::cardAtTop() const {
    return _targetRect && _targetRect->center().y() > 0.45 * height();
}

void UiTutorialOverlay::next() {
    if (_finished) return;
    if (_index < static_cast<int>(_steps.size()) - 1) {
        ++_index;
        showStep(_index);
        return;
    }
    finish();
}

void UiTutorialOverlay::skip() { finish(); }

void UiTutorialOverlay::finish() {
    if (_finished) return;
    _finished = true;
    if (_onFinish) _onFinish();
}

void UiTutorialOverlay::mousePressEvent(QMouseEvent* e) {
    // Nothing beneath receives a tap, the lit part included.
    e->accept();
    if (!_busy) next();
}

void UiTutorialOverlay::resizeEvent(QResizeEvent*) { refreshCard(); }

void UiTutorialOverlay::refreshCard() {
    const auto& t = AppLocalizations::of();
    const double s = LandscapeLayout::uiScaleOf(this);
    const bool last = _index >= static_cast<int>(_steps.size()) - 1;
    TextStyle ts;
    ts.size = 20 * s;
    ts.weight = 600;
    ts.color = argb(GameUiTheme::of(this).textLight);
    ts.lineHeight = 1.15;
    _text->setStyle(ts);
    _text->setText(_index < static_cast<int>(_steps.size()) ? _steps[_index].message : QString());
    _next->setLabel(qs(last ? t.tutorialDone() : t.tutorialNext()));
    _next->setSubLabel(last ? QStringLiteral("done") : QStringLiteral("next"));
    if (_busy) {
        // Next takes no press while its step is prepared; its focus waits on the guide
        // itself, or Qt would hand it to Skip, where Enter would end the guide.
        if (Navigator::holdsFocus(_next)) setFocus(Qt::OtherFocusReason);
        _next->setOnPressed({});
    } else {
        _next->setOnPressed([this] { next(); });
    }

    const double bw = LandscapeLayout::minTouch(this, 96), bh = LandscapeLayout::minTouch(this, 36);
    const double pad = 14 * s, margin = 16 * s;
    const double cardW = std::max(1.0, width() - 2 * margin);
    const double innerW = std::max(1.0, cardW - 2 * pad);
    const int textH = _text->heightForWidth(px(innerW));
    const double cardH = 2 * pad + textH + 14 * s + bh;
    const double y = cardAtTop() ? 24 * s : height() - 24 * s - cardH;
    _card->setGeometry(px(margin), px(y), px(cardW), px(cardH));
    _text->setGeometry(px(pad), px(pad), px(innerW), textH);
    const double rowY = pad + textH + 14 * s;
    // Each button widens for its label at the floor, up to half the card.
    _skip->setButtonHeight(bh);
    _next->setButtonHeight(bh);
    const double half = std::max(bw, (innerW - 8 * s) / 2);
    const double skipW = std::min(half, std::max(bw, _skip->neededWidth()));
    const double nextW = std::min(half, std::max(bw, _next->neededWidth()));
    _skip->setGeometry(px(pad), px(rowY), px(skipW), px(bh));
    _next->setGeometry(px(cardW - pad - nextW), px(rowY), px(nextW), px(bh));
    update();
}

void UiTutorialOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintTutorialSpotlight(p, QRectF(rect()), _targetRect, kDim);
}

}  // namespace vorn

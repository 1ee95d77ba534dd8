/*
 * Plays a conversation over the dimmed window, one beat at a time. The first show starts beat 0; a
 * timer then ticks `_state`, which reveals the text, and once it is all out the beat's rewards
 * play one after another. Only when `_state` is waiting does the hint fade in, and a tap, Enter or
 * Space moves to the next beat or, after the last, calls onClose. `_state` holds the phase that
 * decides what input does, while the overlay holds the scroll position, the item popup and the
 * timer. The layout is computed afresh from the widget's size and the current beat, with the panel
 * anchored at the bottom and the rest placed from it.
 */
#include "widgets/npc_dialogue_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_panel.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"
#include "widgets/dialogue_item_grant_popup.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
// The portrait's full side, and the base from which the emoji fallback is scaled down.
constexpr double kPortrait = 192;
// Measured on the vertical axis only, since the text scrolls only up and down.
constexpr double kDragSlop = 6;

// The "Tap to continue" hint: a chevron and the words, in the muted ink.
class DialogueHint : public QWidget {
public:
    DialogueHint(QColor ink, double iconSize, double textSize, QWidget* parent)
        : QWidget(parent), _ink(ink), _icon(iconSize), _text(textSize) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dialogue-hint"));
    }
    // Changes the drawing but not the widget's geometry; placeHint reads sizeHint afterwards and
    // sets that.
    void setSizes(double icon, double text) {
        _icon = icon;
        _text = text;
        update();
    }
    // Measured with the same words and style that paintEvent uses, so the text fits. An icon of 16
    // and words 101.3 wide give 121.3, rounded up to 122, plus 2 to spare: 124.
    QSize sizeHint() const override {
        const auto m = measureText(words(), style(), 0);
        return {static_cast<int>(std::ceil(_icon + 4 + m.size.width())) + 2,
                static_cast<int>(std::ceil(std::max(_icon, m.size.height())))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double h = height();
        QColor chevron = _ink;
        chevron.setAlphaF(0.85);
        p.setPen(QPen(chevron, std::max(1.5, _icon / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double cx = _icon / 2, cy = h / 2;
        // Three points that dip in the middle, so the chevron points down. For an icon of 16 they
        // lie at x 3.2, 8 and 12.8, with the tip 4.8 below the ends.
        p.drawPolyline(QPolygonF({QPointF(cx - _icon * 0.3, cy - _icon * 0.15), QPointF(cx, cy + _icon * 0.15),
                                  QPointF(cx + _icon * 0.3, cy - _icon * 0.15)}));
        TextStyle s = style();
        QColor c = _ink;
        c.setAlphaF(0.9);
        s.color = c;
        drawText(p, QRectF(_icon + 4, 0, width() - _icon - 4, h), words(), s);
    }

private:
    static QString words() { return qs(AppLocalizations::of().dialogueTapContinue()); }
    TextStyle style() const {
        TextStyle s;
        s.size = _text;
        s.weight = 600;
        s.lineHeight = 1.15;
        s.color = _ink;
        s.align = Qt::AlignLeft | Qt::AlignVCenter;
        return s;
    }
    QColor _ink;
    double _icon, _text;
};

}  // namespace

// The controller is kept by reference and has to outlive the overlay. `dialogue` is moved into
// `_state` first, so the body must read the beats from there and not from the parameter.
NpcDialogueOverlay::NpcDialogueOverlay(DialogueResult dialogue, GameController& controller, GameUiSkinData skin,
                                       Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _state(std::move(dialogue)), _controller(controller), _skin(skin), _cb(std::move(callbacks)),
      _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("npc-dialogue"));
    for (const DialogueBeat& beat : _state.dialogue().beats) _portraits.keep(QString::fromStdString(beat.portrait));
    // The backdrop is translucent, so what lies behind has to be painted before this widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The talk's keys are its own: it takes the focus when it shows.
    setFocusPolicy(Qt::StrongFocus);
    const Metrics m = metrics();
    _hint = new DialogueHint(argb(_skin.textMuted), m.hintIcon, m.hintText, nullptr);
    // At least 1 ms, even where the time scale brings the duration down to 0.
    _hintFade = new PreserveAnimatedOpacity(_hint, 0.0, std::max(1, ui::scaledMs(180)), QEasingCurve::Linear, this);
    _hintFade->setAttribute(Qt::WA_TransparentForMouseEvents);
    _hint->show();
    connect(_timer, &QTimer::timeout, this, [this] {
        const bool done = _state.tick();
        // The text may just have grown by a line; while following, the view is set to the new
        // bottom before the repaint.
        if (_followTyping) _scroll = maxTextScroll();
        update();
        if (done) {
            // Stopped before the rewards begin, so no further tick reaches `_state` while they
            // play.
            _timer->stop();
            onTypingFinished();
        }
    });
}

DialogueItemGrantPopup* NpcDialogueOverlay::popup() const { return _popup; }

NpcDialogueOverlay::~NpcDialogueOverlay() { _timer->stop(); }

bool NpcDialogueOverlay::compact() const { return LandscapeLayout::isShort(QSizeF(size())); }

// The values fill Metrics by position, so both rows must follow the order of its fields and change
// together with it.
NpcDialogueOverlay::Metrics NpcDialogueOverlay::metrics() const {
    if (compact()) return {10, 8, 14, 12, 14, 10, 120, 15, 6, 62, 15.6, 4, 14, 11};
    return {16, 14, 18, 14, 18, 12, 136, 17, 8, 72, 16.8, 6, 16, 12};
}

void NpcDialogueOverlay::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setFocus(Qt::OtherFocusReason);
    // Focus is taken at each show, but the talk starts only at the first: hiding and showing the
    // overlay again does not send it back to beat 0.
    if (_started) return;
    _started = true;
    startTyping(0);
}

// Resets everything that belongs to one beat: timer, popup, scroll and following. The hint is
// placed after startBeat because a narration beat has no name line, which changes the panel's
// height and the hint's place in it.
void NpcDialogueOverlay::startTyping(int beat) {
    _timer->stop();
    if (_popup) _popup->deleteLater();
    _popup = nullptr;
    const bool done = _state.startBeat(beat);
    _scroll = 0;
    _followTyping = true;
    placeHint();
    updateHint();
    update();
    // A beat that is complete from the start never runs the timer and goes straight to its rewards
    // or to waiting.
    if (done) {
        onTypingFinished();
        return;
    }
    _timer->start(std::max(0, ui::scaledMs(typeMs)));
}

void NpcDialogueOverlay::onTypingFinished() {
    if (_state.phase() == DialoguePhase::rewards) playNextReward();
    updateHint();
    update();
}

// Starts at most one reward; rewardFinished calls back here for the next. An item is tried first,
// then gold, and a reward that can show neither is finished at once, so the chain does not stall
// on it.
void NpcDialogueOverlay::playNextReward() {
    if (_state.rewardPlaying()) return;
    const DialogueReward* reward = _state.nextReward();
    if (!reward) {
        updateHint();
        return;
    }
    // Copied before `_state` is changed, so the code below does not depend on the pointer staying
    // valid.
    const DialogueReward r = *reward;
    // Marked before any callback gets the chance to run, as one may finish the reward at once.
    _state.markRewardPlaying();
    // The callbacks below can run after the overlay is gone, so each checks this pointer before
    // touching it.
    QPointer<NpcDialogueOverlay> self(this);
    const GameSession* s = _controller.session.get();
    if (r.itemId && s) {
        // An item without a definition still gets its popup, with the raw id as its name, the box
        // emoji and no icon.
        const ItemDefinition* def = s->item(*r.itemId);
        const QString text = qs(AppLocalizations::of().dialogueItemReceived(def ? def->name : *r.itemId));
        const QString emoji = def && !def->emoji.empty() ? qs(def->emoji) : QStringLiteral("📦");
        std::optional<QString> icon;
        if (def) icon = qs(def->iconAsset());
        const std::string itemId = *r.itemId;
        _popup = new DialogueItemGrantPopup(emoji, icon, text, [self, itemId] {
            if (!self) return;
            // The fallback start when the popup is gone or has no width: (400, 152) in an overlay
            // of 800 by 400. Otherwise the flight starts at the popup's centre, which is read
            // before the popup is released.
            QPointF start(self->width() * 0.5, self->height() * 0.38);
            QPointer<DialogueItemGrantPopup> popup = self->_popup;
            if (popup && popup->width() > 0) start = QRectF(popup->geometry()).center();
            QWidget* win = self->window();
            // The receiver gets the point in window coordinates, not in the overlay's own.
            const QPointF windowStart = self->mapTo(win, start.toPoint());
            // Deleted later because this code is the popup's own callback, which may still be
            // running inside it.
            if (popup) popup->deleteLater();
            self->_popup = nullptr;
            self->update();
            if (!self->_cb.onItemGranted) {
                self->rewardFinished();
                return;
            }
            // The receiver has to call the function it is given once it is done. Until then the
            // reward counts as playing, and advance() ignores taps and keys.
            self->_cb.onItemGranted(itemId, windowStart, [self] {
                if (self) self->rewardFinished();
            });
        }, this);
        const QSize ps = _popup->sizeHint();
        _popup->setGeometry((width() - ps.width()) / 2, (height() - ps.height()) / 2, ps.width(), ps.height());
        _popup->show();
        _popup->raise();
        return;
    }
    if (r.gold) {
        // Once the gold has been reported, the reward stays up for goldHoldMs before it finishes.
        // Without an onGoldDelta handler the hold starts right away.
        auto hold = [self] {
            if (!self) return;
            ui::after(self, goldHoldMs, [self] {
                if (self) self->rewardFinished();
            });
        };
        if (_cb.onGoldDelta) _cb.onGoldDelta(*r.gold, hold);
        else hold();
        return;
    }
    rewardFinished();
}

void NpcDialogueOverlay::rewardFinished() {
    // Must come first: playNextReward returns at once while a reward is still marked as playing.
    _state.rewardDone();
    if (_state.phase() == DialoguePhase::rewards) playNextReward();
    updateHint();
    update();
}

// The value the fade is heading for, not the one reached so far, so it is right as soon as
// updateHint has run.
double NpcDialogueOverlay::hintOpacity() const { return _hintFade->targetOpacity(); }

void NpcDialogueOverlay::updateHint() {
    const bool on = _state.phase() == DialoguePhase::waiting && !_state.rewardPlaying();
    _hintFade->setOpacity(on ? 1.0 : 0.0);
}

// One input does one thing: it completes the text being typed, or moves to the next beat, or
// closes after the last. While rewards are pending or a popup is up it does nothing, so a reward
// cannot be skipped.
void NpcDialogueOverlay::advance() {
    if (_state.rewardPlaying() || _state.phase() == DialoguePhase::rewards || _popup) return;
    if (_state.phase() == DialoguePhase::typing) {
        _timer->stop();
        _state.finishTyping();
        // The rest of the text appears at once: it is read from the top.
        _scroll = 0;
        // Set before onTypingFinished, which can start a reward and repaint.
        _followTyping = false;
        onTypingFinished();
        return;
    }
    if (!_state.isLastBeat()) {
        startTyping(_state.beatIndex() + 1);
        return;
    }
    // The overlay neither hides nor deletes itself; that is left to the owner.
    if (_cb.onClose) _cb.onClose();
}

// A press and release without a drag is a tap; a drag scrolls the text.
void NpcDialogueOverlay::mousePressEvent(QMouseEvent* e) {
    // Accepted so that the press does not go on to the parent widget under the talk.
    e->accept();
    _pressed = true;
    _dragging = false;
    _pressAt = _lastAt = e->position();
}

void NpcDialogueOverlay::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!_pressed) return;
    const QPointF at = e->position();
    // Without anything to scroll no drag begins, so a long swipe over a short text still counts as
    // a tap and advances the talk.
    if (!_dragging && std::abs(at.y() - _pressAt.y()) > kDragSlop && maxTextScroll() > 0) _dragging = true;
    // Moving the pointer up gives a positive amount, so the text goes up with it.
    if (_dragging) scrollTextBy(_lastAt.y() - at.y());
    _lastAt = at;
}

void NpcDialogueOverlay::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool tap = _pressed && !_dragging;
    _pressed = _dragging = false;
    if (tap) advance();
}

void NpcDialogueOverlay::wheelEvent(QWheelEvent* e) {
    e->accept();
    const double line = metrics().textSize * 1.35;
    // Two lines per notch: with a text size of 20 a line is 27, and one notch down scrolls by 54.
    // A device that reports pixels is followed exactly.
    const double dy = !e->pixelDelta().isNull() ? -e->pixelDelta().y() : -e->angleDelta().y() / 120.0 * 2 * line;
    scrollTextBy(dy);
}

void NpcDialogueOverlay::keyPressEvent(QKeyEvent* e) {
    const double line = metrics().textSize * 1.35;
    // A page is the box less one line, so the last line read stays in view. A box of 81 with lines
    // of 27 moves by 54; a very low box still moves by a whole line.
    const double page = std::max(line, metrics().textBox - line);
    switch (e->key()) {
        case Qt::Key_Up: scrollTextBy(-line); break;
        case Qt::Key_Down: scrollTextBy(line); break;
        case Qt::Key_PageUp: scrollTextBy(-page); break;
        case Qt::Key_PageDown: scrollTextBy(page); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (e->isAutoRepeat()) break;  // a held key does not run through the talk
            advance();
            break;
        // Returns before the accept below, so keys the talk does not use can travel on to the
        // parent.
        default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// Used both for measuring and for painting; a separate style in either place would make the scroll
// range disagree with the drawn text.
TextStyle NpcDialogueOverlay::bodyStyle() const {
    const DialogueBeat* beat = _state.beat();
    const bool narration = beat && beat->isNarration;
    TextStyle body;
    body.size = metrics().textSize;
    body.weight = 600;
    body.lineHeight = 1.35;
    body.color = argb(narration ? _skin.textMuted : _skin.textLight);
    body.italic = narration;
    return body;
}

// Covers only the text revealed so far, so the scroll range grows while the beat is typed.
double NpcDialogueOverlay::textHeight() const {
    return measureText(_state.shownText(), bodyStyle(), textBoxRect().width()).size.height();
}

double NpcDialogueOverlay::maxTextScroll() const { return std::max(0.0, textHeight() - metrics().textBox); }

// Limited on reading because `_scroll` can be left too large, for example when a wider window
// wraps the text into fewer lines.
double NpcDialogueOverlay::textScroll() const { return std::min(_scroll, maxTextScroll()); }

void NpcDialogueOverlay::scrollTextBy(double dy) {
    const double maxScroll = maxTextScroll();
    // Starts from the limited value, so an excess left in `_scroll` does not have to be scrolled
    // off first.
    const double next = std::max(0.0, std::min(textScroll() + dy, maxScroll));
    // Scrolled up by the player, the typing no longer pulls the text along; back at
    // the bottom, it does again.
    _followTyping = next >= maxScroll - 0.5;
    if (next == _scroll) return;
    _scroll = next;
    update();
}

QRectF NpcDialogueOverlay::textBoxRect() const {
    const Metrics m = metrics();
    const QRectF panel = panelRect();
    const DialogueBeat* beat = _state.beat();
    const double name = beat && !beat->isNarration ? m.nameSize * 1.15 + m.nameGap : 0;
    // The height is fixed rather than fitted to the text: the panel stays still during typing, and
    // longer text scrolls.
    return {panel.left() + m.insetL, panel.top() + m.insetT + name, panel.width() - m.insetL - m.insetR, m.textBox};
}

QRectF NpcDialogueOverlay::portraitRect() const {
    // It stands on the panel, its left edge at a fifth of the box; in a window too
    // low for the whole square it shrinks to the room above the panel.
    const QRectF panel = panelRect();
    // A panel top at 150 gives a portrait of 150 by 150. A panel taller than the window has a
    // negative top, which gives a side of 0.
    const double side = std::max(0.0, std::min(kPortrait, panel.top()));
    return {panel.left() + panel.width() * 0.2, panel.top() - side, side, side};
}

// Built up from the bottom margin, so extra content raises the top edge. The name line counts only
// outside narration, and minContent keeps a panel with little in it from collapsing. textBoxRect
// and placeHint repeat the same name height, so a change here has to be made in both.
QRectF NpcDialogueOverlay::panelRect() const {
    const Metrics m = metrics();
    const double w = std::max(1.0, width() - 2 * m.marginH);
    const DialogueBeat* beat = _state.beat();
    const bool narration = beat && beat->isNarration;
    const double name = narration ? 0 : m.nameSize * 1.15 + m.nameGap;
    const double hint = std::max(m.hintIcon, m.hintText * 1.15);
    const double content = std::max(m.minContent, name + m.textBox + m.hintGap + hint);
    const double h = m.insetT + content + m.insetB;
    return {m.marginH, height() - m.marginBottom - h, w, h};
}

void NpcDialogueOverlay::placeHint() {
    const Metrics m = metrics();
    // Before sizeHint is read below, since that depends on these sizes.
    static_cast<DialogueHint*>(_hint)->setSizes(m.hintIcon, m.hintText);
    // Right under the text box, after its gap, at the right end of the column.
    const QRectF panel = panelRect();
    const DialogueBeat* beat = _state.beat();
    const double name = beat && beat->isNarration ? 0 : m.nameSize * 1.15 + m.nameGap;
    const QSize hs = _hint->sizeHint();
    // The fade is what gets the geometry, as the hint was handed to it in the constructor.
    _hintFade->setGeometry(px(panel.right() - m.insetR - hs.width()),
                           px(panel.top() + m.insetT + name + m.textBox + m.hintGap), hs.width(), hs.height());
    _hintFade->raise();
}

void NpcDialogueOverlay::resizeEvent(QResizeEvent*) {
    placeHint();
    // A popup that is up is centred again, as its place was computed from the old size.
    if (_popup) {
        const QSize ps = _popup->sizeHint();
        _popup->setGeometry((width() - ps.width()) / 2, (height() - ps.height()) / 2, ps.width(), ps.height());
    }
}

// Empty when there is no beat, the beat names no portrait or the cache does not have the picture;
// paintEvent then draws the emoji instead.
QString NpcDialogueOverlay::portraitPicture() const {
    const DialogueBeat* beat = _state.beat();
    if (!beat || beat->portrait.empty()) return {};
    const QString path = qs(beat->portrait);
    return PictureCache::instance().has(path) ? path : QString();
}

void NpcDialogueOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 107));
    const Metrics m = metrics();
    const QRectF panel = panelRect();
    const DialogueBeat* beat = _state.beat();
    const QRectF portrait = portraitRect();
    const QString picture = portraitPicture();
    const QPixmap pm = picture.isEmpty() ? QPixmap()
                                         : PictureCache::instance().scaled(picture, portrait.size().toSize(), true,
                                                                           Qt::KeepAspectRatio);
    if (!pm.isNull()) {
        // The picture keeps its proportions and may be narrower or lower than the square, so it is
        // centred across it and stands on the panel's top edge.
        p.drawPixmap(QPointF(portrait.center().x() - pm.width() / 2.0, portrait.bottom() - pm.height()), pm);
    } else {
        // Shrinks with the portrait: a square of 96, half the full side, gives a 48 emoji in a box
        // of 60. At 0 nothing is drawn.
        const double e = 96 * portrait.height() / kPortrait, box = 120 * portrait.height() / kPortrait;
        const QRectF emojiBox(portrait.center().x() - box / 2, portrait.bottom() - box, box, box);
        if (e > 0) drawEmojiIcon(p, emojiBox, _state.portraitEmoji(), e);
    }
    GamePanel::Look look;
    look.dark = true;
    look.border = true;
    look.textured = false;
    GamePanel::paintPanel(p, panel, _skin, look);
    if (!beat) return;
    const double y = panel.top() + m.insetT;
    const double x = panel.left() + m.insetL, w = panel.width() - m.insetL - m.insetR;
    if (!beat->isNarration) {
        TextStyle name;
        name.size = m.nameSize;
        name.weight = 800;
        name.color = argb(_skin.textLight);
        name.strokeColor = QColor::fromRgba(0xDD000000);
        name.strokeWidth = 1.2;
        name.lineHeight = 1.15;
        name.maxLines = 1;
        drawText(p, QRectF(x, y, w, m.nameSize * 1.15 + 2), qs(beat->speaker), name);
    }
    const TextStyle body = bodyStyle();
    const QString shown = _state.shownText();
    const QRectF textBox = textBoxRect();
    const auto laid = measureText(shown, body, w);
    const double offset = textScroll();
    p.save();
    // The text is laid out at its full height and shifted up by the scroll; the clip cuts it,
    // underlines included, to the box.
    p.setClipRect(textBox);
    const QRectF drawn(x, textBox.top() - offset, w, laid.size.height() + 2);
    drawText(p, drawn, shown, body);
    if (beat->isNarration && !shown.isEmpty()) {
        // Narration is underlined in the muted ink, line by line.
        p.setPen(QPen(argb(_skin.textMuted), 1));
        // The same 1.35 as in bodyStyle, or the underlines drift away from the text. Each sits 18
        // % of a line above the line's bottom: with lines of 20 the first is at 16.4 and the
        // second at 36.4.
        const double lineH = m.textSize * 1.35;
        for (int i = 0; i < laid.lines; ++i) {
            const double ly = drawn.top() + (i + 1) * lineH - lineH * 0.18;
            const double lw = i + 1 < laid.lines ? w : std::min(w, laid.size.width());
            p.drawLine(QPointF(x, ly), QPointF(x + (laid.lines == 1 ? laid.size.width() : lw), ly));
        }
    }
    // The clip has to go before the thumb is drawn, because the thumb lies in the inset to the
    // right of the text box.
    p.restore();
    // A thin thumb at the box's right edge tells a longer beat has more to read.
    const double maxScroll = maxTextScroll();
    if (maxScroll > 0) {
        const double total = maxScroll + textBox.height();
        // The thumb is to the box as the box is to the whole text, but at least 12 high to stay
        // visible. A box of 72 with 72 more to scroll gives 36, and halfway through the thumb sits
        // 18 below the top.
        const double thumbH = std::max(12.0, textBox.height() * textBox.height() / total);
        const double thumbY = textBox.top() + (textBox.height() - thumbH) * (offset / maxScroll);
        QColor thumb = argb(_skin.textMuted);
        thumb.setAlphaF(0.7);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(thumb);
        p.drawRoundedRect(QRectF(textBox.right() + m.insetR / 2 - 1.5, thumbY, 3, thumbH), 1.5, 1.5);
    }
}

}  // namespace vorn

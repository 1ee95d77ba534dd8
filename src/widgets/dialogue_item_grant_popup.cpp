/*
 * Plays one progress value from 0 to 1 that drives both the size and the fade of a painted card,
 * then waits and calls the completion callback. The animation starts on a later event-loop turn,
 * after the constructor has returned.
 */
#include "widgets/dialogue_item_grant_popup.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/ui_timing.h"

namespace vorn {
namespace {

TextStyle captionStyle() {
    TextStyle s;
    s.size = 16;
    s.weight = 700;
    s.color = QColor::fromRgba(0xFFF2E6C8);
    s.strokeColor = QColor::fromRgba(0xDD000000);
    s.strokeWidth = 1.4;
    s.lineHeight = 1.15;
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    return s;
}

constexpr double kCaptionWidth = 320;

}  // namespace

DialogueItemGrantPopup::DialogueItemGrantPopup(QString emoji, std::optional<QString> iconAsset, QString text,
                                               std::function<void()> onDone, QWidget* parent)
    : QWidget(parent),
      _emoji(emoji.isEmpty() ? QStringLiteral("📦") : std::move(emoji)),
      _icon(std::move(iconAsset)),
      _text(std::move(text)),
      _onDone(std::move(onDone)),
      _anim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("dialogue-item-popup"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _anim->setStartValue(0.0);
    _anim->setEndValue(1.0);
    // The scale is read here for the pop, but the hold reads it again when the pop ends.
    _anim->setDuration(ui::scaledMs(popMs));
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _t = v.toDouble();
        update();
    });
    connect(_anim, &QVariantAnimation::finished, this, [this] {
        // The hold is tied to this card: removed during it, the card never reports.
        ui::after(this, holdMs, [this] {
            // Moved to a local first, so the callable outlives the card if it deletes the card
            // while running.
            if (auto done = std::move(_onDone)) done();
        });
    });
    ui::later(this, [this] { _anim->start(); });
}

QSize DialogueItemGrantPopup::sizeHint() const {
    const auto m = measureText(_text, captionStyle(), kCaptionWidth);
    // Picture 56, gap 8, wrapped text, 4 spare; paintEvent relies on the same 56 and 64.
    return {static_cast<int>(kCaptionWidth), 56 + 8 + static_cast<int>(std::ceil(m.size.height())) + 4};
}

void DialogueItemGrantPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double e = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(_t);
    // Grows from 0.6 to 1.08 at eased progress 0.55, then settles at 1.0. Halfway in time the
    // easing gives 0.75, so the scale is about 1.04.
    const double scale = e <= 0.55 ? 0.6 + (1.08 - 0.6) * (e / 0.55) : 1.08 + (1.0 - 1.08) * ((e - 0.55) / 0.45);
    // Fully opaque after 35% of the pop, 252 of 720 ms.
    const double fadeT = std::min(1.0, _t / 0.35);
    const double opacity = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(fadeT);
    p.setOpacity(opacity);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    const double w = width();
    ItemIcon::paintIcon(p, QRectF((w - 56) / 2, 0, 56, 56), _icon.value_or(QString()), _emoji);
    drawText(p, QRectF(0, 64, w, height() - 64), _text, captionStyle());
}

}  // namespace vorn

#include "ui/ending/ending_overlay.h"

#include <QKeyEvent>

#include <algorithm>

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/home/paint_tone.h"
#include "ui/home/timed_progress.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The page's two texts; on the game-over page they carry a shadow over the picture.
TextStyle pageText(double size, int weight, QRgb color, double lineHeight, double spacing, int shadowAlpha,
                   double blur) {
    TextStyle s = centredText(size, weight, color, lineHeight, spacing);
    if (shadowAlpha > 0) {
        s.shadowColor = QColor(0, 0, 0, shadowAlpha);
        s.shadowOffset = {0, 1};
        s.shadowBlur = blur;
    }
    return s;
}
TextStyle titleStyle(QSizeF screen, bool shadow) {
    return pageText(EndingOverlay::titleSizeFor(screen), 700, 0xFFC4B48A, 1.15, 1.5, shadow ? 179 : 0, 6);
}
TextStyle subtitleStyle(QSizeF screen, bool shadow) {
    return pageText(EndingOverlay::subtitleSizeFor(screen), 600, 0xFFB8AA8E, 1.45, 0, shadow ? 166 : 0, 4);
}
}  // namespace

EndingTexts EndingTexts::of(EndingKind kind) {
    const auto& t = AppLocalizations::of();
    const QString dir = QStringLiteral("assets/images/ending/");
    switch (kind) {
        case EndingKind::dragonClear:
            return {dir + "dragon_clear.jpg", qs(t.endingDragonTitle()), qs(t.endingDragonSubtitle()),
                    qs(t.endingDragonPrimary()), qs(t.endingDragonSecondary())};
        case EndingKind::mainClear:
            return {dir + "journey_complete.jpg", qs(t.endingMainTitle()), qs(t.endingMainSubtitle()),
                    qs(t.endingMainPrimary()), qs(t.backToTitle())};
        case EndingKind::siteClear:
            return {dir + "site_clear.jpg", qs(t.endingSiteTitle()), qs(t.endingSiteSubtitle()),
                    qs(t.endingSitePrimary()), qs(t.skip())};
        case EndingKind::gameOver:
            return {dir + "game_over.jpg", qs(t.endingGameOverTitle()), qs(t.endingGameOverSubtitle()),
                    qs(t.endingGameOverPrimary()), qs(t.backToTitle())};
        case EndingKind::none: break;
    }
    return {dir + "journey_complete.jpg", QString(), QString(), qs(t.continueAction()), qs(t.close())};
}

double oneLineColumnWidth(std::initializer_list<const GameButton*> buttons, double preferred, double available) {
    double w = preferred;
    for (const GameButton* b : buttons) w = std::max(w, b->neededWidth());
    return std::min(w, std::max(preferred, available));
}

bool EndingOverlay::isShort(QSizeF s) { return LandscapeLayout::isShort(s); }

QSizeF EndingOverlay::buttonSizeFor(QSizeF screen) {
    const double w = isShort(screen) ? 148 : 168;
    return {w, w / 3};
}

EndingOverlay::EndingOverlay(EndingKind kind, std::function<void()> onPrimary, std::function<void()> onSecondary,
                             QWidget* parent)
    : QWidget(parent), _kind(kind), _texts(EndingTexts::of(kind)) {
    _art.keep(_texts.picture);
    setObjectName(QStringLiteral("ending-page"));
    setAttribute(Qt::WA_OpaquePaintEvent, kind == EndingKind::gameOver);
    _buttons = new QWidget(this);
    auto make = [this](const QString& label, std::function<void()> fn, const char* name) {
        auto* b = new GameButton(label, std::nullopt, std::move(fn), _buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setNarrowLabelRange(true);
        b->setNineSlice(true);
        b->setSingleLineLabel(true);
        return b;
    };
    _primary = make(_texts.primaryLabel, std::move(onPrimary), "ending-primary");
    _secondary = make(_texts.secondaryLabel, std::move(onSecondary), "ending-secondary");
    // The page's focus is its first button's: Enter goes there from the first key on,
    // and the first Tab reaches the second button. Its ring waits for the buttons to
    // come in: drawn at once, it would stand empty over the page beneath.
    setFocusProxy(_primary);
    _buttonsFade = new QGraphicsOpacityEffect(_buttons);
    const bool fades = ui::scaledMs(fadeMs) > 0;
    _buttonsFade->setOpacity(fades ? 0 : 1);
    _buttons->setGraphicsEffect(_buttonsFade);
    if (fades) Navigator::holdRing(_buttons, true);
    _fade = new TimedProgress(
        this, fadeMs,
        [this](double) {
            _buttonsFade->setOpacity(contentOpacity());
            update();
        },
        [this] { Navigator::holdRing(_buttons, false); });
    ui::later(this, [this] { _fade->start(); });
}

double EndingOverlay::contentOpacity() const {
    static const QEasingCurve easeOut(QEasingCurve::OutCubic);
    return easeOut.valueForProgress(_fade->value());
}

namespace {
// Where the game-over art's sword and the mound it stands in lie, as shares of
// the picture (the art is made by our picture tool and keeps this composition).
constexpr double kFigureLeft = 0.39, kFigureRight = 0.61, kFigureTop = 0.39, kFigureBottom = 0.73;
}  // namespace

QRectF EndingOverlay::figureRect() const {
    if (_backdropRect.isEmpty()) return {};
    const QRectF& b = _backdropRect;
    return QRectF(b.left() + kFigureLeft * b.width(), b.top() + kFigureTop * b.height(),
                  (kFigureRight - kFigureLeft) * b.width(), (kFigureBottom - kFigureTop) * b.height());
}

void EndingOverlay::resizeEvent(QResizeEvent*) { relayout(); }

void EndingOverlay::relayout() {
    const QSizeF screen = size();
    const bool shortScreen = isShort(screen);
    const bool gameOver = _kind == EndingKind::gameOver;
    // Both buttons take the width their labels need on one line, within the page.
    QSizeF bs = buttonSizeFor(screen);
    _primary->setButtonHeight(bs.height());
    _secondary->setButtonHeight(bs.height());
    bs.setWidth(oneLineColumnWidth({_primary, _secondary}, bs.width(), screen.width() - 40));
    const double gapAfterSubtitle = shortScreen ? 12 : 18;
    const double buttonsH = 2 * bs.height() + 8;

    double boxW, top, bottom;
    if (gameOver) {
        boxW = screen.width() - 40;
        top = shortScreen ? 12 : 20;
        bottom = screen.height() - (shortScreen ? 12 : 20);
    } else {
        boxW = std::min(960.0, screen.width()) - 40;
        const double boxH = std::min(screen.height(), 0.92 * screen.height());
        top = (screen.height() - boxH) / 2 + 12;
        bottom = top + boxH - 24;
    }
    const double left = (screen.width() - boxW) / 2;
    const TextStyle ts = titleStyle(screen, gameOver), ss = subtitleStyle(screen, gameOver);
    const double titleH = _texts.title.isEmpty() ? 0 : measureText(_texts.title, ts, boxW).size.height();
    const double subH = _texts.subtitle.isEmpty() ? 0 : measureText(_texts.subtitle, ss, boxW).size.height();
    const double textBlock = titleH + 8 + subH + gapAfterSubtitle + buttonsH;

    double y;
    if (gameOver) {
        y = bottom - textBlock;
        _pictureRect = {};
    } else {
        // The picture takes the free height, fitted with its proportions kept.
        const double free = std::max(0.0, bottom - top - textBlock - 12);
        const QPixmap& pic = PictureCache::instance().picture(_texts.picture);
        QSizeF pictureSize;
        if (pic.isNull()) {
            pictureSize = QSizeF(std::min(0.55 * screen.width(), boxW), std::min(0.35 * screen.height(), free));
        } else {
            pictureSize = QSizeF(pic.size()).scaled(QSizeF(boxW, free), Qt::KeepAspectRatio);
        }
        // A sliver of a picture reads as a fault, not a picture: a page too short for
        // one gives its room to the texts.
        if (pictureSize.height() < minPictureHeight) pictureSize = QSizeF();
        const double gap = pictureSize.isEmpty() ? 0 : 12;
        const double total = pictureSize.height() + gap + textBlock;
        y = top + std::max(0.0, (bottom - top - total) / 2);
        _pictureRect = QRectF(left + (boxW - pictureSize.width()) / 2, y, pictureSize.width(), pictureSize.height());
        y += pictureSize.height() + gap;
    }
    _titleRect = QRectF(left, y, boxW, titleH);
    _backdropRect = {};
    if (gameOver) {
        // The backdrop spans the width, centred; where that would run the sword
        // through the title it rises until the mound clears the texts, and on a
        // page too short even for that it narrows so the whole sword stands above them.
        const QPixmap& pic = PictureCache::instance().picture(_texts.picture);
        if (!pic.isNull() && pic.width() > 0) {
            const double clear = y - 8, least = 4;
            double w = screen.width(), h = w * pic.height() / pic.width();
            if ((kFigureBottom - kFigureTop) * h > clear - least) {
                h = std::max(0.0, clear - least) / (kFigureBottom - kFigureTop);
                w = h * pic.width() / pic.height();
            }
            const double top = std::min((screen.height() - h) / 2, clear - kFigureBottom * h);
            _backdropRect = QRectF((screen.width() - w) / 2, top, w, h);
        }
    }
    y += titleH + 8;
    _subtitleRect = QRectF(left, y, boxW, subH);
    y += subH + gapAfterSubtitle;
    _buttons->setGeometry(px((screen.width() - bs.width()) / 2), px(y), px(bs.width()), px(buttonsH));
    _primary->setGeometry(0, 0, px(bs.width()), px(bs.height()));
    _primary->setButtonHeight(bs.height());
    _secondary->setGeometry(0, px(bs.height() + 8), px(bs.width()), px(bs.height()));
    _secondary->setButtonHeight(bs.height());
    update();
}

void EndingOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF screen = size();
    const bool gameOver = _kind == EndingKind::gameOver;
    const QPixmap& pic = PictureCache::instance().picture(_texts.picture);
    p.fillRect(rect(), gameOver ? QColor(Qt::black) : QColor(0, 0, 0, 224));
    p.setOpacity(contentOpacity());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (gameOver) {
        // Fitted to the width and centred; a missing picture leaves the page black.
        if (!pic.isNull() && !_backdropRect.isEmpty()) p.drawPixmap(_backdropRect, pic, QRectF(pic.rect()));
    } else if (!_pictureRect.isEmpty()) {
        QPainterPath clip;
        clip.addRoundedRect(_pictureRect, 6, 6);
        p.save();
        p.setClipPath(clip);
        if (!pic.isNull()) {
            p.drawPixmap(_pictureRect, pic, QRectF(pic.rect()));
        } else {
            QLinearGradient g(_pictureRect.topLeft(), _pictureRect.topRight());
            g.setColorAt(0, QColor::fromRgb(0xFF1E1C16));
            g.setColorAt(1, QColor::fromRgb(0xFF12100C));
            p.fillRect(_pictureRect, g);
            TextStyle fs;
            fs.size = 22;
            fs.weight = 600;
            fs.color = QColor::fromRgb(0xFFC4B48A);
            fs.lineHeight = 1.15;
            fs.align = Qt::AlignCenter;
            drawText(p, _pictureRect.adjusted(12, 12, -12, -12), _texts.title, fs, true);
        }
        p.restore();
    }
    if (!_texts.title.isEmpty()) drawText(p, _titleRect, _texts.title, titleStyle(screen, gameOver));
    if (!_texts.subtitle.isEmpty()) drawText(p, _subtitleRect, _texts.subtitle, subtitleStyle(screen, gameOver));
}

void EndingOverlay::keyPressEvent(QKeyEvent* e) {
    // A focused button takes Enter and Space itself; with the focus on the page they
    // take the first button (waking, keeping on). The page never closes by the back
    // key: it is a choice, and both ways are its buttons.
    e->accept();
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !e->isAutoRepeat() &&
        _primary->isActive()) {
        _primary->click();
    }
}

}  // namespace vorn

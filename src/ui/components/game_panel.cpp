/*
 * Paints the skin's blocks from pictures in PictureCache: framed panels, a title banner, outlined
 * text, a fill bar and item icons, plus a wrapper that fades its child. Panel, banner and outlined
 * text paint through a KeyedPicture, so their art is redrawn only when a key, size or look
 * differs, while the bar and the icon draw straight to the painter. GamePanel's setters only store
 * a value and ask for a repaint; drawKept finds the change by comparing. The opaque-rectangle
 * methods must mirror the painting code's choices of skin, picture and size limit, or a caller
 * would trust pixels that do not cover.
 */
#include "ui/components/game_panel.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "domain/models/entities.h"
#include "support/clamp.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
// Centres are in the picture's own pixels. This one starts 16 in from the left and top, so the
// corner there is 16 by 16 and keeps its size while the middle stretches.
const QRect kPanelCentre(16, 16, 32, 32);
const QRect kBannerCentre(32, 12, 192, 40);
constexpr const char* kTubeSmall = "assets/images/ui/hp_bar_tube_small.png";
constexpr const char* kInnerSmall = "assets/images/ui/hp_bar_inner_small.png";

// Draws nothing when the picture is missing, so a panel can lose its frame without failing.
void drawFrame(QPainter& p, const QRectF& r, const char* asset, double opacity) {
    auto& cache = PictureCache::instance();
    const QString path = QString::fromLatin1(asset);
    const QPixmap& src = cache.picture(path);
    if (src.isNull()) return;
    p.save();
    // Multiplied, not set, so a caller's own fade survives: a painter at 0.5 with a frame at 0.52
    // draws at 0.26.
    p.setOpacity(p.opacity() * opacity);
    const QSize size(px(r.width()), px(r.height()));
    // Both sides must pass 32; a 32 by 100 rectangle takes the other branch, where the whole
    // picture is stretched. opaqueRectFor repeats this limit.
    if (r.width() > 32 && r.height() > 32) {
        const QPointF at(px(r.left()), px(r.top()));
        // Painted into a kept picture, the frame is drawn once per size: a copy
        // of it in the cache as well would only double a window's worth of panels.
        // Painted on screen, it is a paint's cost and the cached copy is one blit.
        if (p.device() && p.device()->devType() == QInternal::Pixmap) {
            drawNineSlice(p, QRectF(at, QSizeF(size)), src, kPanelCentre);
        } else {
            p.drawPixmap(at, cache.nineSlice(path, size, kPanelCentre));
        }
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawPixmap(r, src, QRectF(src.rect()));
    }
    p.restore();
}

// The part of a nine-slice drawn into `r` that hides what lies under it. Framed
// art is opaque but for its rounded corners, so a band of whole rows (or whole
// columns) clear of the corners hides far more than the centre slice; at a large
// window the frames' edges are a tenth of the screen.
QRect opaqueNineSliceRect(const QString& path, const QRect& r, QRect centre) {
    auto& cache = PictureCache::instance();
    // An empty rectangle claims that nothing is hidden, the harmless answer where the slices do
    // not fit.
    if (!nineSliceFits(cache.picture(path).size(), centre, QSizeF(r.size()))) return {};
    QRect best;
    for (const QMargins& insets : cache.opaqueNineSliceInsets(path, centre)) {
        const QRect part = r.marginsRemoved(insets);
        // The largest candidate wins, the earlier one on a tie. In a 200 by 100 rectangle, insets
        // of 16 at the sides leave 168 × 100 = 16800, and insets of 16 at top and bottom leave 200
        // × 68 = 13600, so the first is kept. The product is taken in 64 bits because two ints can
        // overflow one.
        if (qint64(part.width()) * part.height() > qint64(best.width()) * best.height()) best = part;
    }
    return best;
}
}  // namespace

GamePanel::GamePanel(QWidget* parent) : QWidget(parent) {}

// The margins move only a layout's contents; the art is still painted over the widget's full size.
void GamePanel::setPadding(QMargins padding) { setContentsMargins(padding); }
void GamePanel::setDark(bool dark) { _look.dark = dark; update(); }
void GamePanel::setBorder(bool border) { _look.border = border; update(); }
// An empty skin goes back to the one GameUiTheme gives for this widget.
void GamePanel::setSkinOverride(std::optional<GameUiSkin> skin) { _skin = skin; update(); }
void GamePanel::setTextured(bool textured) { _look.textured = textured; update(); }
void GamePanel::setFrameOpacity(double opacity) { _look.frameOpacity = opacity; update(); }
void GamePanel::setTint(std::optional<QColor> tint) { _look.tint = tint; update(); }

// The layers go from back to front: picture or plain colour, tint, frame, then the optional
// border. The frame opacity and the tint count only for a textured panel; a plain one draws its
// frame at full strength.
void GamePanel::paintPanel(QPainter& p, const QRectF& r, const GameUiSkinData& skin, const Look& look) {
    if (look.textured) {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(r, 4, 4);
        p.setClipPath(clip);
        const QString bg = QString::fromLatin1(skin.bgImage);
        const QPixmap& pic = PictureCache::instance().picture(bg);
        if (pic.isNull()) {
            p.fillRect(r, argb(skin.scaffold));
        } else {
            // Cover: crop the picture, centred, to the panel's aspect.
            const QSize cover = pic.size().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding);
            const QPixmap scaled = PictureCache::instance().scaled(bg, cover, false);
            // The overhang is split evenly and cut off by the clip. A 400 by 300 picture on a 200
            // by 200 panel asks for a 266 by 200 cover; drawn at that width, it starts 33 to the
            // left of the panel.
            p.drawPixmap(QPointF(r.left() + (r.width() - scaled.width()) / 2, r.top() + (r.height() - scaled.height()) / 2),
                         scaled);
        }
        p.fillRect(r, look.tint.value_or(argb(skin.panelTint)));
        // Ends the rounded clip before the frame is drawn, so the frame's own corners are not cut.
        p.restore();
        drawFrame(p, r, look.dark ? skin.panelDark : skin.panel, look.frameOpacity);
    } else {
        drawFrame(p, r, look.dark ? skin.panelDark : skin.panel, 1.0);
    }
    if (look.border) drawFrame(p, r, skin.panelBorder, 1.0);
}

QRect GamePanel::opaqueRectFor(const QRect& r, const GameUiSkinData& skin, const Look& look) {
    auto& cache = PictureCache::instance();
    if (look.textured) {
        const QPixmap& pic = cache.picture(QString::fromLatin1(skin.bgImage));
        // Without a picture, paintPanel fills with the scaffold colour, which hides what is
        // beneath only at full alpha.
        const bool opaque = pic.isNull() ? qAlpha(skin.scaffold) == 255 : !pic.hasAlphaChannel();
        // The 4 is the corner radius of the clip in paintPanel; change both together.
        return opaque ? r.adjusted(4, 4, -4, -4) : QRect();
    }
    // drawFrame lays the picture out as a nine-slice only past 32 pixels.
    if (r.width() <= 32 || r.height() <= 32) return {};
    return opaqueNineSliceRect(QString::fromLatin1(look.dark ? skin.panelDark : skin.panel), r, kPanelCentre);
}

QRect GamePanel::paintedOpaqueRect() const {
    // The skin is picked just as in drawKept, so the answer matches what is painted.
    return opaqueRectFor(rect(), _skin ? GameUiTheme::data(*_skin) : GameUiTheme::of(this), _look);
}

void GamePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawKept(p, QString(), {});
}

void GamePanel::drawKept(QPainter& p, const QString& key, const std::function<void(QPainter&)>& content) {
    const GameUiSkinData& skin = _skin ? GameUiTheme::data(*_skin) : GameUiTheme::of(this);
    // Skin and look are not part of the key, so a change in either has to empty the kept picture
    // here. The key itself must change whenever the content would draw something else.
    if (!_pictureSkin || !(*_pictureSkin == skin) || !(_pictureLook == _look)) {
        _pictureSkin = skin;
        _pictureLook = _look;
        _picture.clear();
    }
    const QSize s = size();
    // The content must draw through the painter it is handed, in widget coordinates, since that
    // may be the kept picture's painter and not the widget's.
    _picture.draw(p, QPointF(0, 0), s, devicePixelRatioF(), key, [&](QPainter& pp) {
        paintPanel(pp, QRectF(QPointF(0, 0), QSizeF(s)), skin, _look);
        if (content) content(pp);
    });
}

// --------------------------------------------------------------------------------------

GameBanner::GameBanner(const QString& title, double height, double fontSize, QWidget* parent)
    : QWidget(parent), _title(title), _height(height), _fontSize(fontSize) {
    // At least one pixel high, even for a height of zero or less.
    setFixedHeight(std::max(1, px(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GameBanner::setTitle(const QString& title) { _title = title; update(); }

void GameBanner::setBannerHeight(double height) {
    _height = height;
    setFixedHeight(std::max(1, px(height)));
}

QRect GameBanner::opaqueRect() const {
    return opaqueNineSliceRect(QString::fromLatin1(GameUiTheme::of(this).banner), rect(), kBannerCentre);
}

// Low banners cap the font at 15 and tighten the letters. At height 40 with font size 20 the
// result is 15, and the padding of 10 above and below leaves 20 for a line of 15 × 1.2 = 18.
GameBanner::Metrics GameBanner::metricsFor(double height, double fontSize) {
    if (height < 48) return {std::min(fontSize, 15.0), 1, 40, 10};
    if (height < 64) return {fontSize, 2, 36, 12};
    return {fontSize, 2, 36, 14};
}

void GameBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& skin = GameUiTheme::of(this);
    // A control character that ordinary titles do not contain keeps neighbouring fields from
    // running together into the same key.
    const QChar sep(0x1F);
    // Everything paintArt reads besides the size must be in here. Sizes go in as rounded 64ths, so
    // 20.5 becomes 1312 and smaller differences share a picture.
    const QString key = _title + sep + QString::fromLatin1(skin.banner) + sep + QString::number(skin.labelDark) + sep +
                        QString::number(std::lround(_height * 64)) + sep + QString::number(std::lround(_fontSize * 64));
    // The title's letters cost more than the art under them, and the banner tops
    // a screen that repaints whole on every frame of the fight's playback.
    _picture.draw(p, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& bp) { paintArt(bp); });
}

void GameBanner::paintArt(QPainter& p) const {
    const auto& skin = GameUiTheme::of(this);
    const QString path = QString::fromLatin1(skin.banner);
    const QPixmap pm = PictureCache::instance().nineSlice(path, size(), kBannerCentre);
    if (!pm.isNull()) p.drawPixmap(0, 0, pm);
    const auto m = metricsFor(_height, _fontSize);
    TextStyle s;
    s.size = m.fontSize;
    s.weight = 700;
    s.color = argb(skin.labelDark);
    s.lineHeight = 1.2;
    s.letterSpacing = m.letterSpacing;
    s.align = Qt::AlignCenter;
    s.maxLines = 1;
    drawText(p, QRectF(rect()).adjusted(m.padH, m.padV, -m.padH, -m.padV), _title, s, true);
}

// --------------------------------------------------------------------------------------

GameOutlinedText::GameOutlinedText(const QString& text, const TextStyle& style, QWidget* parent)
    : QWidget(parent), _text(text), _style(style) {
    // Clicks go through to whatever lies under the text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void GameOutlinedText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    // The version is the kept picture's whole key for the text and style, so without this step the
    // old letters could stay on screen.
    ++_version;
    updateGeometry();
    update();
    Q_EMIT lookChanged();
}

// Unlike setText, this does not compare: a call with the same style also counts as a change and
// costs a fresh layout pass and redraw.
void GameOutlinedText::setStyle(const TextStyle& style) {
    _style = style;
    ++_version;
    updateGeometry();
    update();
    Q_EMIT lookChanged();
}

QSize GameOutlinedText::sizeHint() const {
    // A width of 0 means no wrapping, so the hint is one line per paragraph. The extra pixel below
    // gives some slack over the measured width, so the text does not wrap at its own hint.
    const auto r = measureText(_text, _style, 0);
    return QSize(px(r.size.width() + 1), px(r.size.height()));
}

int GameOutlinedText::heightForWidth(int w) const {
    return px(measureText(_text, _style, w).size.height());
}

void GameOutlinedText::paintEvent(QPaintEvent*) {
    // Outlines cost far more than a copy, and text over an animated backdrop is
    // painted again on every frame that moves behind it.
    QPainter p(this);
    _picture.draw(p, QPointF(0, 0), size(), devicePixelRatioF(), QString::number(_version),
                  [this](QPainter& pp) { drawText(pp, QRectF(rect()), _text, _style); });
}

// --------------------------------------------------------------------------------------

GameProgressBar::GameProgressBar(double value, double width, double height, QWidget* parent)
    : QWidget(parent), _value(value) {
    setFixedSize(std::max(1, px(width)), std::max(1, px(height)));
}

void GameProgressBar::setValue(double value) {
    // Stored as given; paintBar limits it to 0 to 1.
    _value = value;
    update();
}

QPointF GameProgressBar::insetFor(double width, double height) {
    // A share of each side, held within limits: a 100 by 12 bar gets 4.5 and 2.64, while a 200 by
    // 30 one would get 9 and 6.6 and is held to 8 and 5.
    return {totalClamp(0.045 * width, 2.0, 8.0), totalClamp(0.22 * height, 1.5, 5.0)};
}

void GameProgressBar::paintBar(QPainter& p, const QRectF& r, double value) {
    auto& cache = PictureCache::instance();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPixmap& tube = cache.picture(QString::fromLatin1(kTubeSmall));
    if (!tube.isNull()) p.drawPixmap(r, tube, QRectF(tube.rect()));
    const QPointF inset = insetFor(r.width(), r.height());
    const QRectF inner = r.adjusted(inset.x(), inset.y(), -inset.x(), -inset.y());
    const double v = totalClamp(value, 0.0, 1.0);
    const QPixmap& fill = cache.picture(QString::fromLatin1(kInnerSmall));
    // The inset is at least 2 on each side, so a bar 4 wide or less has no room for a fill.
    if (!fill.isNull() && v > 0 && inner.width() > 0) {
        // The whole fill picture is squeezed into the filled part, not cropped. A bar 100 wide has
        // 91 inside, so a value of 0.25 draws it 22.75 wide.
        p.drawPixmap(QRectF(inner.left(), inner.top(), inner.width() * v, inner.height()), fill, QRectF(fill.rect()));
    }
    p.restore();
}

void GameProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBar(p, QRectF(rect()), _value);
}

// --------------------------------------------------------------------------------------

ItemIcon::ItemIcon(const ItemDefinition& item, double size, QWidget* parent)
    : QWidget(parent), _asset(QString::fromStdString(item.iconAsset())), _emoji(QString::fromStdString(item.emoji)) {
    // The item's strings have been converted into the widget's own, so the definition need not
    // outlive it.
    setFixedSize(std::max(1, px(size)), std::max(1, px(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ItemIcon::paintIcon(QPainter& p, const QRectF& box, const QString& iconAsset, const QString& emoji) {
    // Fitted inside the box with its proportions kept, then centred; a null picture leads to the
    // emoji instead.
    const QPixmap pm = PictureCache::instance().scaled(iconAsset, box.size().toSize(), true, Qt::KeepAspectRatio);
    if (!pm.isNull()) {
        p.drawPixmap(QPointF(box.left() + (box.width() - pm.width()) / 2, box.top() + (box.height() - pm.height()) / 2), pm);
        return;
    }
    // The emoji fills 0.72 of the box, as a glyph of that size would.
    drawEmojiIcon(p, box, emoji.isEmpty() ? QStringLiteral("📦") : emoji, 0.72 * box.height());
}

void ItemIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintIcon(p, QRectF(rect()), _asset, _emoji);
}

// --------------------------------------------------------------------------------------

PreserveAnimatedOpacity::PreserveAnimatedOpacity(QWidget* child, double opacity, int durationMs, QEasingCurve curve,
                                                 QWidget* parent)
    : QWidget(parent), _child(child), _effect(new QGraphicsOpacityEffect(this)), _anim(new QVariantAnimation(this)),
      _target(totalClamp(opacity, 0.0, 1.0)), _durationMs(durationMs), _curve(curve) {
    // Reparenting makes this widget the child's owner: the child is deleted along with it.
    _child->setParent(this);
    _effect->setOpacity(_target);
    setGraphicsEffect(_effect);
    // At full opacity the effect is switched off, which spares rendering the child through an
    // extra picture. shownOpacity therefore reads a disabled effect as 1.
    _effect->setEnabled(_target < 1.0);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double o = totalClamp(v.toDouble(), 0.0, 1.0);
        _effect->setEnabled(o < 1.0);
        _effect->setOpacity(o);
    });
}

double PreserveAnimatedOpacity::shownOpacity() const { return _effect->isEnabled() ? _effect->opacity() : 1.0; }

void PreserveAnimatedOpacity::setOpacity(double opacity) {
    const double to = totalClamp(opacity, 0.0, 1.0);
    // Compared with the target, not the opacity shown, so repeating a call mid-fade leaves the
    // running fade alone instead of restarting it.
    if (to == _target) return;
    _target = to;
    // The fade starts from what is on screen. Turned back at 0.6 on its way from 1 to 0, it runs
    // from 0.6 to 1 without a jump and still takes the full duration.
    const double from = shownOpacity();
    _anim->stop();
    // Kept at 1 ms or more, even if scaling brings the duration down to 0.
    _anim->setDuration(std::max(1, ui::scaledMs(_durationMs)));
    _anim->setEasingCurve(_curve);
    _anim->setStartValue(from);
    _anim->setEndValue(to);
    _anim->start();
}

// There is no layout here, so this is what keeps the child as large as the wrapper.
void PreserveAnimatedOpacity::resizeEvent(QResizeEvent*) { _child->setGeometry(rect()); }

}  // namespace vorn

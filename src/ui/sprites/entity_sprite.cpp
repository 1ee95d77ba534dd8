#include "ui/sprites/entity_sprite.h"

#include "support/clamp.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "domain/combat/combat_types.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

namespace vorn {


int EntitySpriteTiming::stepMs(const SpriteSheetDef& def) { return totalClamp(def.stepMs, 16, 1000); }

int EntitySpriteTiming::clipLengthMs(const SpriteSheetDef& def, const SpriteClipDef& clip) {
    if (clip.frames < 1) return 0;
    const long long len = static_cast<long long>(stepMs(def)) * clip.frames;
    return static_cast<int>(std::min<long long>(len, 1'000'000));
}

int EntitySpriteTiming::frameAt(double progress, int frames) {
    if (frames <= 1 || std::isnan(progress)) return 0;
    return totalClamp(static_cast<int>(std::floor(progress * frames)), 0, frames - 1);
}

EntitySprite::EntitySprite(const QString& entityId, const QString& fallbackEmoji, const SpriteCatalog& catalog,
                           EntitySpriteClip clip, double size, QWidget* parent)
    : QWidget(parent), _emoji(fallbackEmoji), _requested(clip), _clip(clip), _size(std::max(0.0, size)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    _entityId = entityId;
    _catalogKey = &catalog;
    const SpriteSheetDef* def = catalog.defFor(entityId.toStdString());
    if (def) _def = *def;
    resolveAtlas();
    _watch = new ShownFrameTimer(this, [this](bool shown) {
        _shown = shown;
        syncClock();
    });
    syncController();
}

EntitySprite::~EntitySprite() {
    delete _watch;  // no word of a hide may reach a sprite half taken apart
    SpriteClock::instance().leave(this);
}

QSize EntitySprite::sizeHint() const {
    const int side = std::max(1, static_cast<int>(std::lround(_size)));
    return {side, side};
}

void EntitySprite::setEntity(const QString& entityId, const SpriteCatalog& catalog) {
    if (entityId == _entityId && &catalog == _catalogKey) return;
    _entityId = entityId;
    _catalogKey = &catalog;
    const SpriteSheetDef* def = catalog.defFor(entityId.toStdString());
    _def = def ? std::optional<SpriteSheetDef>(*def) : std::nullopt;
    _loadFailed = false;
    resolveAtlas();
    syncController();
    repaintSquare();
}

void EntitySprite::setFallbackEmoji(const QString& emoji) {
    if (emoji == _emoji) return;
    _emoji = emoji;
    repaintSquare();
}

void EntitySprite::setSpriteSize(double size) {
    size = std::max(0.0, size);
    if (size == _size) return;
    _size = size;
    setFixedSize(sizeHint());
    repaintSquare();
}

void EntitySprite::setUnderlay(EntitySpriteUnderlay* underlay) {
    _underlay = underlay;
    checkUnderlay();
}

void EntitySprite::checkUnderlay() {
    const bool opaque = _underlay && _underlay->coversUnder(*this);
    if (opaque != paintsUnderlay()) setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void EntitySprite::repaintSquare() {
    update();
    Q_EMIT pictureChanged();
}

void EntitySprite::moveEvent(QMoveEvent*) { checkUnderlay(); }
void EntitySprite::resizeEvent(QResizeEvent*) { checkUnderlay(); }

void EntitySprite::setClip(EntitySpriteClip clip) {
    if (clip == _requested) return;  // asking again does not replay a one-shot clip
    _requested = clip;
    if (clip == EntitySpriteClip::idle && _clip == EntitySpriteClip::idle) return;
    _clip = clip;
    _frame = 0;
    syncController();
    repaintSquare();
}

void EntitySprite::resolveAtlas() {
    // The cache reads the sheet once for every sprite; a sheet that does not load
    // (or a square the sheet cannot hold) is the emoji from now on. The sheet is
    // held while a sprite shows it, and goes with the last such sprite.
    _sheet.letGoAll();
    if (!_def || !_def->hasSheet()) return;
    _sheet.keep(QString::fromStdString(_def->sheet));
    if (_def->frameSize < 1 || PictureCache::instance().picture(QString::fromStdString(_def->sheet)).isNull())
        _loadFailed = true;
}

bool EntitySprite::showsEmoji() const { return !sourceRect().has_value(); }

bool EntitySprite::animating() const { return _lengthMs > 0; }

bool EntitySprite::ticking() const { return SpriteClock::instance().has(this); }

const SpriteClipDef* EntitySprite::drawnClip() const {
    if (!_def || !_def->hasSheet() || _loadFailed) return nullptr;
    if (const SpriteClipDef* c = _def->clipDef(_clip)) return c;
    return _def->clipDef(EntitySpriteClip::idle);
}

std::optional<QRect> EntitySprite::sourceRect() const {
    const SpriteClipDef* clip = drawnClip();
    if (!clip) return std::nullopt;
    const int fs = _def->frameSize;
    const int k = totalClamp(_frame, 0, clip->frames - 1);
    const int row = std::max(0, clip->row);
    return QRect(k * fs, row * fs, fs, fs);
}

QString EntitySprite::fallbackEmoji() const { return _emoji.isEmpty() ? QStringLiteral("👤") : _emoji; }

void EntitySprite::syncController() {
    startTimeline();
    syncClock();
}

void EntitySprite::startTimeline() {
    const int generation = ++_generation;
    _lengthMs = 0;
    if (!_def || !_def->hasSheet() || _loadFailed) return;
    const SpriteClipDef* clip = _def->clipDef(_clip);
    if (!clip) return;  // a missing clip shows the idle clip's first frame, still
    const int length = ui::scaledMs(EntitySpriteTiming::clipLengthMs(*_def, *clip));
    if (length <= 0) {
        // Nothing to run (no frames, or time stands still in tests): a one-shot
        // clip is over at once, a loop rests on its first frame.
        if (!clip->loop && _clip != EntitySpriteClip::idle && clip->frames >= 1) {
            ui::later(this, [this, generation] {
                if (generation != _generation) return;
                _clip = EntitySpriteClip::idle;
                _frame = 0;
                repaintSquare();
                syncController();
            });
        }
        return;
    }
    _startMs = ui::nowMs();
    _lengthMs = length;
    _frames = clip->frames;
    _loop = clip->loop;
}

void EntitySprite::syncClock() {
    auto& clock = SpriteClock::instance();
    // An unseen loop costs nothing; a one-shot clip still runs out unseen, so the
    // sprite is back in its idle loop when it shows again.
    if (_lengthMs <= 0 || (!_shown && _loop)) {
        clock.leave(this);
        return;
    }
    const qint64 next = advanceTo(ui::nowMs());
    if (next < 0) clock.leave(this);
    else clock.join(this, next);
}

qint64 EntitySprite::advanceTo(qint64 now) {
    if (_lengthMs <= 0) return -1;
    if (!_loop && now - _startMs >= _lengthMs) {
        _clip = EntitySpriteClip::idle;
        _frame = 0;
        repaintSquare();
        startTimeline();
        if (_lengthMs <= 0 || !_shown) return -1;
    }
    const qint64 elapsed = std::max<qint64>(0, now - _startMs);
    const qint64 within = _loop ? elapsed % _lengthMs : elapsed;
    // Whole milliseconds, as the frame at a progress of within / length.
    const int f = static_cast<int>(std::min<qint64>(within * _frames / _lengthMs, _frames - 1));
    if (f != _frame) {
        _frame = f;
        repaintSquare();
    }
    // The first millisecond at which the next frame shows.
    return now - within + ((f + 1) * _lengthMs + _frames - 1) / _frames;
}

void EntitySprite::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (paintsUnderlay()) {
        if (_underlay && _underlay->coversUnder(*this)) {
            _underlay->paintUnder(p, *this);
        } else {
            // Its art changed without a word: the layers beneath left this square to
            // the sprite, so they paint it afresh on the next pass.
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            if (QWidget* holder = parentWidget()) holder->update(geometry());
        }
    }
    const QRectF box(QPointF((width() - _size) / 2.0, (height() - _size) / 2.0), QSizeF(_size, _size));
    if (const auto src = sourceRect()) {
        const QPixmap& sheet = PictureCache::instance().picture(QString::fromStdString(_def->sheet));
        if (sheet.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Each frame of the playing clip is scaled once and kept: scaling from the
        // sheet is most of a sprite's paint, and a sprite repaints several times a
        // second. Only a box on whole pixels can be kept without moving a pixel.
        if (devicePixelRatioF() != 1.0 || box != QRectF(box.toRect())) {
            p.drawPixmap(box, sheet, QRectF(*src));
            return;
        }
        KeptClip clipKey{_def->sheet, src->top(), src->height(), static_cast<int>(box.width())};
        if (!(clipKey == _keptClip)) {
            _keptFrames.clear();
            _keptClip = std::move(clipKey);
        }
        QPixmap& kept = _keptFrames[src->left()];
        if (kept.isNull()) {
            kept = QPixmap(box.size().toSize());
            kept.fill(Qt::transparent);
            QPainter kp(&kept);
            kp.setRenderHint(QPainter::SmoothPixmapTransform, false);
            kp.drawPixmap(QRectF(QPointF(0, 0), box.size()), sheet, QRectF(*src));
        }
        p.drawPixmap(box.topLeft(), kept);
        return;
    }
    drawEmojiIcon(p, box, fallbackEmoji(), _size * 0.86);
}

}  // namespace vorn

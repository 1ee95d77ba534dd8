/*
 * Plays the prologue: text climbs over a darkened picture as a timed progress runs, each tick
 * asking for a repaint that works out the text's place anew. The running out of that progress, the
 * skip button, a quick second tap and the skipping keys all lead into finish, which lets the first
 * of them through and ignores the rest. The callback given at construction is told there; taking
 * the page off the screen is left to it.
 */
#include "ui/prologue/prologue_crawl.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "l10n/app_localizations.h"
#include "services/audio/game_audio_service.h"
#include "ui/components/picture_cache.h"
#include "ui/home/timed_progress.h"
#include "ui/layout/landscape_layout.h"
#include "ui/prologue/flat_text_button.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

TextStyle paragraphStyle(bool compact) {
    TextStyle s;
    s.size = compact ? 14 : 16;
    s.weight = 500;
    s.color = QColor::fromRgb(0xFFC4B48A);
    s.lineHeight = 1.55;
    s.letterSpacing = 0.4;
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    return s;
}

TextStyle skipStyle() {
    TextStyle s;
    s.size = 13;
    s.weight = 600;
    s.color = QColor::fromRgb(0xFF8A7E62);
    return s;
}
}  // namespace

QStringList PrologueCrawl::paragraphs(const QString& text) {
    QStringList out;
    // Allows for CRLF and for spaces on the blank line, so "a\r\n \r\nb" gives a and b. A longer
    // run of newlines leaves some on a piece, which the trim and the empty check below remove.
    static const QRegularExpression blank(QStringLiteral("\\r?\\n[ \\t]*\\r?\\n"));
    for (const QString& piece : text.split(blank)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) out << trimmed;
    }
    return out;
}

PrologueCrawl::PrologueCrawl(std::function<void()> onFinished, int durationMs, QWidget* parent)
    : QWidget(parent), _onFinished(std::move(onFinished)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    _scroll = new TimedProgress(this, durationMs, [this](double) { update(); }, [this] { finish(); });
    _skipButton = new FlatTextButton(qs(AppLocalizations::of().skip()), skipStyle(), [this] { skip(); }, this);
    _skipButton->setObjectName(QStringLiteral("prologue-skip-button"));
    _skipButton->hide();
    GameAudioService::instance().playPrologueBgm();
    // The start is put off, so a skip can come before it; without the check the scroll would start
    // on a finished page.
    ui::later(this, [this] {
        if (!_finished) _scroll->start();
    });
}

double PrologueCrawl::progress() const { return _scroll->value(); }

void PrologueCrawl::backgroundTap() {
    if (_finished) return;
    const qint64 now = ui::nowMs();
    // With 350 ms, taps at 1000 and 1349 skip; one at 1350 does not, but counts as the first of a
    // new pair. The tap that brings up the control cannot skip, as _showSkip is still false here.
    if (_showSkip && _lastTapAt && now - *_lastTapAt < doubleTapMs) {
        _lastTapAt.reset();
        skip();
        return;
    }
    _lastTapAt = now;
    if (!_showSkip) {
        _showSkip = true;
        _skipButton->show();
        _skipButton->raise();
        update();
    }
}

void PrologueCrawl::skip() {
    if (_finished) return;
    _scroll->stop();
    finish();
}

void PrologueCrawl::finish() {
    if (_finished) return;
    // Set before the callback runs, so a call that comes back in from there returns at once and
    // the end is told once.
    _finished = true;
    // The text stays where it stood while the page fades out.
    _skipButton->hide();
    if (_onFinished) _onFinished();
}

void PrologueCrawl::mousePressEvent(QMouseEvent* e) {
    e->accept();
    backgroundTap();
}

void PrologueCrawl::keyPressEvent(QKeyEvent* e) {
    // The page cannot be popped by the back key: it skips instead, as Enter and Space do.
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Back || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Space) {
        e->accept();
        skip();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PrologueCrawl::resizeEvent(QResizeEvent*) { placeSkip(); }

void PrologueCrawl::placeSkip() {
    const QSize s = _skipButton->sizeHint();
    _skipButton->setGeometry(width() - 12 - s.width(), 8, s.width(), s.height());
}

void PrologueCrawl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF page(rect());
    p.fillRect(page, Qt::black);
    const QPixmap& bg = PictureCache::instance().picture(QString::fromLatin1(backgroundPath));
    if (!bg.isNull()) {
        // Cropped to cover the page.
        const QSizeF cover = QSizeF(bg.size()).scaled(page.size(), Qt::KeepAspectRatioByExpanding);
        // The visible middle, in the picture's own pixels. A 400x300 picture on an 800x400 page
        // scales to 800x600, so the source is x 0, y 50, 400 wide and 200 high.
        const QRectF src((cover.width() - page.width()) / 2 * bg.width() / cover.width(),
                         (cover.height() - page.height()) / 2 * bg.height() / cover.height(),
                         page.width() * bg.width() / cover.width(), page.height() * bg.height() / cover.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(page, bg, src);
    }
    QLinearGradient shade(page.topLeft(), page.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 184));
    shade.setColorAt(0.35, QColor(0, 0, 0, 89));
    shade.setColorAt(0.7, QColor(0, 0, 0, 140));
    shade.setColorAt(1, QColor(0, 0, 0, 209));
    p.fillRect(page, shade);

    const bool compact = LandscapeLayout::isShort(size());
    const TextStyle style = paragraphStyle(compact);
    const double colW = std::min(page.width(), 420 * LandscapeLayout::uiScaleOf(this)) ;
    const double textW = std::max(1.0, colW - 48);
    const double left = (page.width() - colW) / 2 + 24;
    // On a page 400 high the text starts at 468, below the edge, stands at 118 halfway and ends
    // with its top at -232.
    double y = page.height() * (1.05 - 1.75 * _scroll->value()) + 48;
    const QStringList paras = paragraphs(qs(AppLocalizations::of().prologueCrawl()));
    for (int i = 0; i < paras.size(); ++i) {
        const double h = measureText(paras[i], style, textW).size.height();
        // A paragraph out of view is still measured, because its height places the ones after it.
        if (y + h > 0 && y < page.height()) drawText(p, QRectF(left, y, textW, h), paras[i], style);
        y += h + 22;
    }
}

}  // namespace vorn

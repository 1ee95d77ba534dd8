#include "ui/ending/credits_roll.h"

#include <QKeyEvent>

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "l10n/app_localizations.h"
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"
#include "ui/ending/ending_overlay.h"
#include "ui/home/timed_progress.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/prologue/flat_text_button.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

TextStyle creditStyle(bool role, bool withRole, bool compact) {
    TextStyle s;
    s.lineHeight = 1.15;
    s.align = Qt::AlignHCenter | Qt::AlignTop;
    if (role) {
        s.size = compact ? 11 : 12;
        s.weight = 600;
        s.color = QColor::fromRgb(0xFF8A7E62);
        s.letterSpacing = 1.2;
    } else if (withRole) {
        s.size = compact ? 14 : 16;
        s.weight = 500;
        s.color = QColor::fromRgb(0xFFC4B48A);
        s.letterSpacing = 0.5;
    } else {
        s.size = compact ? 18 : 22;
        s.weight = 700;
        s.color = QColor::fromRgb(0xFFC4B48A);
        s.letterSpacing = 2;
    }
    return s;
}

// The empty run-out below the last line, so the rolling list leaves the screen
// before the roll ends.
constexpr int kRunOut = 120;

// Calls `each(rect, text, style)` for every text of the list laid out at `width`;
// returns the height of the whole list.
template <class F>
double layoutCredits(const std::vector<CreditLine>& lines, bool compact, double width, F&& each) {
    double y = 24;
    for (const CreditLine& line : lines) {
        const bool withRole = !line.role.isEmpty();
        if (withRole) {
            y += 18;
            const TextStyle rs = creditStyle(true, true, compact);
            const double h = measureText(line.role, rs, width).size.height();
            each(QRectF(0, y, width, h), line.role, rs);
            y += h;
        }
        y += withRole ? 6 : 28;
        const TextStyle ns = creditStyle(false, withRole, compact);
        const double h = measureText(line.name, ns, width).size.height();
        each(QRectF(0, y, width, h), line.name, ns);
        y += h;
    }
    return y + kRunOut;
}
}  // namespace

// The page's colour over the foot of the standing list (or its head), so a line cut
// by the view's edge fades out instead of ending in a hard cut.
class CreditsRoll::EdgeFade : public QWidget {
public:
    EdgeFade(QColor page, bool head, QWidget* parent) : QWidget(parent), _page(page), _head(head) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        QColor clear = _page;
        clear.setAlpha(0);
        g.setColorAt(_head ? 1 : 0, clear);
        g.setColorAt(_head ? 0 : 1, _page);
        p.fillRect(rect(), g);
    }

private:
    QColor _page;
    bool _head;
};

CreditsColumn::CreditsColumn(std::vector<CreditLine> lines, bool compact, QWidget* parent)
    : QWidget(parent), _lines(std::move(lines)), _compact(compact) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

int CreditsColumn::contentHeight(int width) const {
    return px(layoutCredits(_lines, _compact, std::max(1, width), [](const QRectF&, const QString&, const TextStyle&) {}));
}

QRectF CreditsColumn::lastLineRect() const {
    QRectF last;
    layoutCredits(_lines, _compact, width(), [&](const QRectF& r, const QString&, const TextStyle&) { last = r; });
    return last;
}

QSize CreditsColumn::sizeHint() const { return {400, contentHeight(400)}; }

void CreditsColumn::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect visible = e->rect();
    layoutCredits(_lines, _compact, width(), [&](const QRectF& r, const QString& text, const TextStyle& s) {
        if (r.intersects(visible)) drawText(p, r, text, s);
    });
}

std::vector<CreditLine> CreditsRoll::lines() {
    const auto& t = AppLocalizations::of();
    const QString orrin = QStringLiteral("Orrin Teel");
    return {
        {qs(t.creditPresentedBy()), QStringLiteral("Tallowick")},
        {qs(t.creditDirectedBy()), orrin},
        {qs(t.creditWrittenBy()), orrin},
        {qs(t.creditGameDesign()), orrin},
        {qs(t.creditNarrativeDesign()), orrin},
        {qs(t.creditArtDirection()), orrin},
        {qs(t.creditLevelDesign()), orrin},
        {qs(t.creditSystemsDesign()), orrin},
        {qs(t.creditCombatDesign()), orrin},
        {qs(t.creditSoundConcept()), orrin},
        {qs(t.creditProducedBy()), orrin},
        {qs(t.creditEngineering()), orrin},
        {qs(t.creditQa()), orrin},
        {qs(t.creditSpecialThanks()), orrin},
        {qs(t.creditTechSupport()), QString::fromLatin1(kCreditsTechSupportLine)},
        {QString(), qs(t.appTitle())},
        {QString(), qs(t.creditStudioLine())},
    };
}

CreditsRoll::CreditsRoll(std::function<void()> onDone, QWidget* parent) : QWidget(parent), _onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("credits-page"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto& t = AppLocalizations::of();
    _column = new CreditsColumn(lines(), false, this);
    TextStyle skipStyle;
    skipStyle.size = 13;
    skipStyle.weight = 600;
    skipStyle.color = QColor::fromRgb(0xFF8A7E62);
    _skipButton = new FlatTextButton(qs(t.skip()), skipStyle, [this] { skip(); }, this);
    _skipButton->setObjectName(QStringLiteral("credits-skip"));
    auto make = [this](const std::string& label, std::function<void()> fn, const char* name) {
        auto* b = new GameButton(qs(label), std::nullopt, std::move(fn), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setNarrowLabelRange(true);
        b->setSingleLineLabel(true);
        b->hide();
        return b;
    };
    _keep = make(t.endingMainPrimary(), [this] {
        if (_onDone) _onDone();
    }, "credits-keep-exploring");
    _title = make(t.backToTitle(), [this] { backToTitle(); }, "credits-title");
    // While it rolls Enter skips: the page's focus is Skip's, and the ring is on it.
    setFocusProxy(_skipButton);
    _scroll = new TimedProgress(this, durationMs, [this](double) { relayout(); }, [this] { finish(); });
    ui::later(this, [this] {
        if (!_finished) _scroll->start();
    });
}

double CreditsRoll::progress() const { return _scroll->value(); }

double CreditsRoll::listOffset() const { return height() * (1.1 - 1.8 * _scroll->value()); }

void CreditsRoll::skip() {
    if (_finished) return;
    _scroll->stop();
    finish();
}

void CreditsRoll::finish() {
    if (_finished) return;
    _finished = true;
    // Whether the keys are the page's (on Skip, or given to no one yet while the page is on top).
    const Navigator* nav = Navigator::of(this);
    const QWidget* f = window()->focusWidget();
    const bool keysHere = f ? f == this || isAncestorOf(f) : !nav || nav->topRoute() == this;
    _skipButton->hide();
    // The list now stands, centred, in a scroll view; the closing buttons come up.
    _standing = new QScrollArea(this);
    _standing->setObjectName(QStringLiteral("credits-standing"));
    _standing->setFrameShape(QFrame::NoFrame);
    _standing->setWidgetResizable(true);
    _standing->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by the wheel or the keys; a bar would only cover the page's edge.
    _standing->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab reaches the list after the buttons, and the arrows then scroll it.
    Navigator::setWearsRing(_standing);
    QPalette page = _standing->palette();
    page.setColor(QPalette::Window, QColor::fromRgb(0xFF12100C));
    page.setColor(QPalette::Base, QColor::fromRgb(0xFF12100C));
    _standing->setPalette(page);
    _standing->viewport()->setPalette(page);
    _standing->viewport()->setAutoFillBackground(true);
    auto* holder = new QWidget();
    holder->setPalette(page);
    _column->setParent(holder);
    _column->show();
    _standing->setWidget(holder);
    _standing->show();
    _standingFade = new EdgeFade(QColor::fromRgb(0xFF12100C), false, this);
    _standingFade->show();
    _standingHeadFade = new EdgeFade(QColor::fromRgb(0xFF12100C), true, this);
    _standingHeadFade->show();
    _keep->show();
    _title->show();
    _keep->raise();
    _title->raise();
    // The list stands at its end, the closing lines just above the buttons, as the roll
    // left them; it stays there through a resize until the player scrolls it.
    QScrollBar* bar = _standing->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (_standsAtEnd) bar->setValue(max);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) { _standsAtEnd = v >= bar->maximum(); });
    // Enter now keeps exploring: the ring moves from the gone Skip to that button, and
    // the first Tab goes on to the next.
    setFocusProxy(_keep);
    if (keysHere) {
        _keep->setFocus(Qt::OtherFocusReason);
        Navigator::ringFollowsFocus(_keep);
    }
    relayout();
    bar->setValue(bar->maximum());
}

void CreditsRoll::backToTitle() {
    // Everything above the title screen goes; the title screen keeps its controller.
    Navigator* nav = Navigator::of(this);
    if (!nav) return;
    const auto routes = nav->routes();
    if (routes.size() > 1) nav->popRoute(routes[1]);
}

void CreditsRoll::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (e->isAutoRepeat()) return;
    const int key = e->key();
    const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // While it rolls, Enter, Space and the back key skip. Once it has rolled, Enter is the
    // ringed button's own; on the standing list, which wears the ring, it presses nothing.
    if (!_finished && (confirm || key == Qt::Key_Escape || key == Qt::Key_Back)) skip();
}

void CreditsRoll::resizeEvent(QResizeEvent*) { relayout(); }

void CreditsRoll::relayout() {
    const bool compact = LandscapeLayout::isShort(size());
    const double bh = (compact ? 148 : 168) / 3.0;
    _column->setCompact(compact);
    if (!_finished) {
        const int h = _column->contentHeight(width());
        _column->setGeometry(0, px(listOffset()), width(), h);
        const QSize s = _skipButton->sizeHint();
        _skipButton->setGeometry(width() - 12 - s.width(), 8, s.width(), s.height());
        _skipButton->raise();
        return;
    }
    // The standing list ends above the closing buttons: no credit shows through
    // between them. Standing, it has no use for the roll's run-out: it ends with its
    // last line clear of the fade over the view's foot, readable above the buttons.
    const int buttonsH = px(16 + 2 * bh + 8);
    const int viewH = std::max(1, height() - buttonsH - 8);
    _standing->setGeometry(0, 0, width(), viewH);
    auto* holder = _standing->widget();
    const int innerW = std::max(1, width() - 48);
    const int colH = _column->contentHeight(innerW);
    const int textH = colH - kRunOut;
    const int fadeH = std::min(viewH / 4, 28);
    const int holderH = std::max(viewH, 16 + textH + 16 + fadeH);
    holder->setMinimumHeight(holderH);
    _column->setGeometry(24, std::max(16, (holderH - fadeH - textH) / 2), innerW, colH);
    _standingFade->setGeometry(0, viewH - fadeH, width(), fadeH);
    _standingFade->raise();
    _standingHeadFade->setGeometry(0, 0, width(), fadeH);
    _standingHeadFade->raise();
    // Both closing buttons read on one line, as on the ending pages.
    _title->setButtonHeight(bh);
    _keep->setButtonHeight(bh);
    const double bw = oneLineColumnWidth({_keep, _title}, bh * 3, width() - 40);
    const int x = px((width() - bw) / 2);
    _title->setGeometry(x, px(height() - 16 - bh), px(bw), px(bh));
    _keep->setGeometry(x, px(height() - 16 - 2 * bh - 8), px(bw), px(bh));
}

void CreditsRoll::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(0xFF12100C));
}

}  // namespace vorn

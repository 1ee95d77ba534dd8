/*
 * Draws and sizes pressable buttons, and gives text buttons that stand in one row or column a
 * common label size. The free functions search for the largest fonts that fit a box and split a
 * row's width; the base class holds the press animation, click sound, callback and enabled state.
 * A new label, or a button moved, resized, shown or hidden, queues one deferred pass per parent,
 * which groups its buttons into rows and caps each row at the smallest size one of its labels
 * reaches alone. Painting reads a cached fit, so a setter that changes an input of the fit must
 * clear the caches.
 */
#include "ui/components/game_button.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "services/audio/game_audio_service.h"
#include "support/clamp.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {

constexpr const char* kRedButton = "assets/ui/button_red.png";
// The part of the button picture handed to nineSlice as its centre: 12 in, 8 down, 24 wide and 8
// high.
const QRect kButtonCentre(12, 8, 24, 8);

// Fitting and painting both start from this style. A weight or line height changed in only one of
// them would make the measured fit wrong for what is drawn.
TextStyle labelStyle(double size, int maxLines = 2) {
    TextStyle s;
    s.size = size;
    s.weight = 700;
    s.lineHeight = 1.05;
    s.maxLines = maxLines;
    return s;
}

TextStyle subLabelStyle(double size) {
    TextStyle s;
    s.size = size;
    s.weight = 500;
    s.lineHeight = 1.0;
    s.maxLines = 1;
    return s;
}

}  // namespace

// Tries sizes downwards in half steps and takes the first whose single line fits. A return of 7
// can mean that 7 fits or that nothing does, so the caller measures the result again. The 1e-9
// keeps rounding in the repeated subtraction from skipping the last step.
double fitFontSize(const QString& text, double maxHeight, double maxWidth, double startSize) {
    if (!(maxWidth > 0) || !(maxHeight > 0)) return 7;
    for (double c = startSize; c >= 7 - 1e-9; c -= 0.5) {
        const auto r = measureText(text, subLabelStyle(c), maxWidth);
        if (!r.overflowed && r.size.height() <= maxHeight + 1e-9) return c;
    }
    return 7;
}

// Takes the largest label size in half steps for which label and sub-label together fit. The
// result's flags say whether a size was found and whether the label shows whole at it. An empty
// area or a failed search gives the minimum size with the fitted flag false, and the painter then
// scales the column down.
ButtonLabelSizes fitButtonLabels(const QString& label, const std::optional<QString>& subLabel, double maxSize,
                                 double availableHeight, double availableWidth, double minSize, double subMaxSize,
                                 bool name, int maxLines) {
    if (availableWidth > 0 && availableHeight > 0) {
        // Four pixels of height stay free: a button 40 high has 6 of padding at each end, which
        // leaves 28, so the texts may take 24.
        const double budget = availableHeight - 4;
        // First look for a size at which the label shows whole; only when there
        // is none may it end in "…", and a name never does. No word is ever cut.
        for (const bool whole : {true, false}) {
            if (!whole && name) break;
            for (double s = maxSize; s >= minSize - 1e-9; s -= 0.5) {
                TextStyle style = labelStyle(s, maxLines);
                style.name = name;
                const auto laid = measureText(label, style, availableWidth);
                // A word wider than the box rules a size out in both passes, while overflow rules
                // it out only in the first.
                if (laid.wordTooWide || (whole && laid.overflowed)) continue;
                const double L = laid.size.height();
                if (!subLabel) {
                    if (L <= budget + 1e-9) return {s, std::nullopt, true, whole};
                    continue;
                }
                // The sub-label is fitted to what the label leaves of the full height, not of the
                // budget, so the sum is tested again below. With 28 available and a label 14 high,
                // a sub-label 12.5 high fits its room of 14, but 26.5 is over the budget of 24 and
                // the next smaller label is tried.
                const double room = std::max(availableHeight - L, 7.0);
                const double u = fitFontSize(*subLabel, room, availableWidth, std::min(subMaxSize, room));
                const double S = measureText(*subLabel, subLabelStyle(u), availableWidth).size.height();
                if (L + S <= budget + 1e-9) return {s, u, true, whole};
            }
        }
    }
    return {minSize, subLabel ? std::optional<double>(7) : std::nullopt, false};
}

// Gives each button the larger of its preferred and needed width while the row has room for that,
// and otherwise shares the available width out by need.
std::vector<double> shareRowWidths(const std::vector<double>& needed, double preferred, double available) {
    const std::size_t n = needed.size();
    std::vector<double> out(n, preferred);
    if (n == 0) return out;
    double total = 0, needs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::max(preferred, needed[i]);
        total += out[i];
        needs += needed[i];
    }
    if (total <= available + 1e-9) return out;
    // Not even the bare needs fit, so all shrink in proportion: needs of 100 and 300 in 200 become
    // 50 and 150. With no needs at all the width is split evenly.
    if (needs >= available) {
        for (std::size_t i = 0; i < n; ++i) out[i] = needs > 0 ? available * needed[i] / needs : available / n;
        return out;
    }
    // The buttons above their need share what the needy ones leave: an equal
    // share, or the need where that is more.
    std::vector<bool> fixed(n, false);
    double share = available / static_cast<double>(n);
    // Fixing a button at its need lowers the share of the rest, which can push another one over
    // it, so the loop runs until a pass fixes nothing. Needs 30, 100 and 40, preferred 80,
    // available 210: the share starts at 70, the 100 is fixed, the share becomes 110 / 2 = 55, and
    // the widths are 55, 100 and 55.
    for (bool changed = true; changed;) {
        changed = false;
        double rest = available;
        std::size_t free = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!fixed[i] && needed[i] > share) {
                fixed[i] = true;
                changed = true;
            }
            if (fixed[i]) rest -= needed[i];
            else ++free;
        }
        // With every button fixed there is nothing left to share, and the division below would be
        // by zero.
        if (free == 0) break;
        share = rest / static_cast<double>(free);
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = fixed[i] ? needed[i] : std::min(out[i], share);
    return out;
}

namespace {
// One observer serves the whole process. It starts out empty, which paintEvent checks before
// calling it.
std::function<void(const ButtonLabelEvent&)>& labelObserver() {
    static std::function<void(const ButtonLabelEvent&)> observer;
    return observer;
}
}  // namespace

// Replaces the earlier observer; an empty function turns the reports off.
void setButtonLabelObserver(std::function<void(const ButtonLabelEvent&)> observer) {
    labelObserver() = std::move(observer);
}

namespace {

// Buttons of one parent and one height side by side (one top) or stacked (one
// left and width) form a row; the indices of each row of `boxes`.
std::vector<std::vector<std::size_t>> labelRows(const std::vector<std::pair<const QWidget*, QRect>>& boxes) {
    const std::size_t n = boxes.size();
    std::vector<std::size_t> group(n);
    for (std::size_t i = 0; i < n; ++i) group[i] = i;
    // Follows the links to the group's representative and shortens the path on the way, so later
    // lookups take fewer steps.
    const auto root = [&](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const QRect a = boxes[i].second, b = boxes[j].second;
            // Heights may differ by one pixel, which allows for rounding in the layout. Boxes that
            // overlap are not neighbours and are not joined directly.
            if (boxes[i].first != boxes[j].first || std::abs(a.height() - b.height()) > 1 || a.intersects(b)) continue;
            const bool sideBySide = std::abs(a.top() - b.top()) <= 1;
            const bool stacked = std::abs(a.left() - b.left()) <= 1 && std::abs(a.width() - b.width()) <= 1;
            // Joining is transitive: in a two by two grid of equal buttons the side by side and
            // the stacked pairs link all four into one group.
            if (sideBySide || stacked) group[root(i)] = root(j);
        }
    }
    std::vector<std::vector<std::size_t>> rows;
    for (std::size_t r = 0; r < n; ++r) {
        if (root(r) != r) continue;
        rows.emplace_back();
        for (std::size_t i = 0; i < n; ++i)
            if (root(i) == r) rows.back().push_back(i);
    }
    return rows;
}

}  // namespace

// Reduces the reports to the latest one for each parent, place and label, so a button repainted
// after its cap changed counts with its new size only. Returns the rows of two or more whose label
// sizes still differ, for example 14 beside 13.5.
std::vector<std::vector<ButtonLabelEvent>> unevenLabelRows(const std::vector<ButtonLabelEvent>& drawn) {
    std::vector<ButtonLabelEvent> last;
    for (const auto& e : drawn) {
        const auto same = std::find_if(last.begin(), last.end(), [&](const ButtonLabelEvent& o) {
            return o.parent == e.parent && o.geometry == e.geometry && o.label == e.label;
        });
        if (same != last.end()) *same = e;
        else last.push_back(e);
    }
    std::vector<std::pair<const QWidget*, QRect>> boxes;
    for (const auto& e : last) boxes.emplace_back(e.parent, e.geometry);
    std::vector<std::vector<ButtonLabelEvent>> uneven;
    for (const auto& indices : labelRows(boxes)) {
        if (indices.size() < 2) continue;
        double lo = 1e9, hi = 0;
        for (std::size_t i : indices) {
            lo = std::min(lo, last[i].size);
            hi = std::max(hi, last[i].size);
        }
        // A quarter pixel is finer than the fit's own half-pixel steps: below it the sizes read as one.
        if (hi - lo <= 0.26) continue;
        uneven.emplace_back();
        for (std::size_t i : indices) uneven.back().push_back(last[i]);
    }
    return uneven;
}

void shareLabelSizesAmong(QWidget* parent) {
    if (!parent) return;
    std::vector<GameButton*> buttons;
    std::vector<std::pair<const QWidget*, QRect>> boxes;
    // Only direct children count, since the geometries compared are relative to this parent.
    for (GameButton* b : parent->findChildren<GameButton*>(Qt::FindDirectChildrenOnly)) {
        // isHidden speaks of the button itself, not of its ancestors, so buttons on a page that is
        // not showing still share. A hidden button drops its cap and has no say in its row.
        if (b->isHidden()) {
            b->setLabelSizeCap(std::nullopt);
            continue;
        }
        buttons.push_back(b);
        boxes.emplace_back(parent, b->geometry());
    }
    for (const auto& indices : labelRows(boxes)) {
        std::vector<GameButton*> row;
        for (std::size_t i : indices) row.push_back(buttons[i]);
        shareLabelSize(row);
    }
}

// Caps a row at the smallest size one of its labels reaches by itself: 16, 14.5 and 16 give a cap
// of 14.5. Null entries are skipped, and buttons without a label do not lower the size but receive
// the cap too. With no label in the row the cap is lifted.
void shareLabelSize(const std::vector<GameButton*>& row) {
    double least = 0;
    bool any = false;
    for (const GameButton* b : row) {
        if (!b || b->isHidden() || b->label().isEmpty()) continue;
        // The size is asked for without the present cap. Measured with it, a row once lowered
        // could not grow again when its longest label became shorter.
        const double own = b->ownLabelSize();
        least = any ? std::min(least, own) : own;
        any = true;
    }
    for (GameButton* b : row) {
        if (b) b->setLabelSizeCap(any ? std::optional<double>(least) : std::nullopt);
    }
}

// Derives font limits and padding from the height. At 40 the largest label is 0.34 * 40 = 13.6,
// the largest sub-label 8.8 and the padding 8 by 6; at 60 the label stops at 18, or at 16 in the
// narrow range.
GameButtonMetrics GameButtonMetrics::forHeight(double h, bool narrow) {
    GameButtonMetrics m{};
    m.maxLabel = narrow ? totalClamp(0.34 * h, 11.0, 16.0) : totalClamp(0.34 * h, 10.0, 18.0);
    m.minLabel = narrow ? 10 : 9;
    m.maxSubLabel = totalClamp(0.22 * h, 8.0, 12.0);
    if (h >= 36) { m.padH = 8; m.padV = 6; }
    else if (h >= thinSidesBelow) { m.padH = 6; m.padV = 4; }
    else { m.padH = 4; m.padV = 2; }
    return m;
}

// The larger of the fixed minimum and a share of the largest size, so tall buttons get a higher
// floor. The fit, the cap and the final scaling all stop at this value.
double GameButtonMetrics::labelFloor() const { return std::max(minLabel, kTextFloor * maxLabel); }

// --------------------------------------------------------------------------------------

PressableBase::PressableBase(QWidget* parent) : QAbstractButton(parent) {
    // Focus comes by the Tab key only; a click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, false);
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (isActive()) animateScale(0.96);
        updateLook();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        animateScale(1.0);
        updateLook();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!isActive()) return;
        // The action may take this button's page away; keep the callable alive.
        auto fn = _onPressed;
        // The sound comes before the callback because the callback may delete this button; nothing
        // after fn() may touch a member.
        GameAudioService::instance().playUiClick();
        fn();
    });
    refreshActive();
}

void PressableBase::setOnPressed(std::function<void()> fn) {
    _onPressed = std::move(fn);
    refreshActive();
}

void PressableBase::setActiveEnabled(bool enabled) {
    _enabled = enabled;
    refreshActive();
}

// Qt's enabled flag is a copy of isActive(), so each change of the callback or of the enabled
// setting has to come through here.
void PressableBase::refreshActive() {
    setEnabled(isActive());
    updateLook();
}

bool PressableBase::event(QEvent* e) {
    return QAbstractButton::event(e);
}

void PressableBase::animateScale(double to) {
    if (!_scaleAnim) {
        _scaleAnim = new QVariantAnimation(this);
        _scaleAnim->setEasingCurve(QEasingCurve::OutCubic);
        connect(_scaleAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _scale = v.toDouble();
            updateLook();
        });
    }
    // The new run starts from the present scale. A release while the face is at 0.98 grows from
    // 0.98 to 1 without a jump.
    _scaleAnim->stop();
    const int ms = ui::scaledMs(80);
    // With a duration of zero no animation runs, so the end value has to be set directly.
    if (ms <= 0) {
        _scale = to;
        updateLook();
        return;
    }
    _scaleAnim->setDuration(ms);
    _scaleAnim->setStartValue(_scale);
    _scaleAnim->setEndValue(to);
    _scaleAnim->start();
}

// Changes the painter and leaves it changed: half opacity when inactive, and scaling about the
// centre. Callers apply it before they draw anything else.
void PressableBase::paintPressTransform(QPainter& p) const {
    if (!isActive()) p.setOpacity(0.5);
    if (_scale != 1.0) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(_scale, _scale);
        p.translate(-c);
    }
}

// --------------------------------------------------------------------------------------

GameButton::GameButton(QWidget* parent) : PressableBase(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

GameButton::GameButton(const QString& label, const std::optional<QString>& subLabel, std::function<void()> onPressed,
                       QWidget* parent)
    : GameButton(parent) {
    setLabel(label);
    setSubLabel(subLabel);
    setOnPressed(std::move(onPressed));
}

void GameButton::setLabel(const QString& label) {
    // A repeated label costs no new measuring. An empty one passes through even when repeated.
    if (label == _label && !_label.isEmpty()) return;
    _label = label;
    setAccessibleName(label);
    _fitCache.reset();
    _needed.reset();
    scheduleRowShare();
    updateLook();
}

void GameButton::setSubLabel(const std::optional<QString>& subLabel) {
    if (subLabel == _subLabel) return;
    _subLabel = subLabel;
    _fitCache.reset();
    _needed.reset();
    updateLook();
}

void GameButton::setLeading(QWidget* leading) {
    _leading = leading;
    if (_leading) {
        _leading->setParent(this);
        // Clicks on the leading widget have to reach the button beneath it.
        _leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        _leading->show();
    }
    _fitCache.reset();
    _needed.reset();
    // Called directly to place the leading widget at once; the handler ignores its event, so null
    // is fine here.
    resizeEvent(nullptr);
}

void GameButton::setImageAsset(const std::optional<QString>& asset) { _imageAsset = asset; updateLook(); }
void GameButton::setDanger(bool danger) { _danger = danger; updateLook(); }
void GameButton::setNarrowLabelRange(bool narrow) { _narrow = narrow; _fitCache.reset();
    _needed.reset(); updateLook(); }
// The insets are fractions of the button's size, negative ones counting as zero. They take effect
// only where they exceed the normal padding.
void GameButton::setLabelInsets(double fractionOfWidth, double fractionOfHeight) {
    _sideInset = std::max(0.0, fractionOfWidth);
    _endInset = std::max(0.0, fractionOfHeight);
    _fitCache.reset();
    _needed.reset();
    updateLook();
}
void GameButton::setNineSlice(bool nineSlice) { _nineSlice = nineSlice; updateLook(); }
void GameButton::setLabelColor(std::optional<QColor> c) { _labelColor = c; updateLook(); }
void GameButton::setSubLabelColor(std::optional<QColor> c) { _subLabelColor = c; updateLook(); }
// setLabel writes the same accessible name, so a separate one has to be set after the label and
// again after each label change.
void GameButton::setSemanticsLabel(const QString& label) { setAccessibleName(label); }
void GameButton::setSingleLineLabel(bool single) {
    _singleLine = single;
    _fitCache.reset();
    _needed.reset();
    updateGeometry();
    updateLook();
}

void GameButton::setLabelIsName(bool name) {
    _nameLabel = name;
    _fitCache.reset();
    _needed.reset();
    updateGeometry();
    updateLook();
}

// Fixes the widget at the rounded height, at least one pixel, while _height keeps the exact value
// for the size hints and the width search.
void GameButton::setButtonHeight(double h) {
    const int fixed = std::max(1, px(h));
    // Layouts hand the same height on at every pass; measuring the label again costs more than the pass.
    if (h == _height && minimumHeight() == fixed && maximumHeight() == fixed) return;
    _height = h;
    setFixedHeight(fixed);
    _fitCache.reset();
    _needed.reset();
    updateGeometry();
}

// Prefers 2.6 times the height, 104 for a height of 40, or the label's need where that is wider. A
// button with no height set counts as 40 high.
QSize GameButton::sizeHint() const {
    const double h = _height > 0 ? _height : 40;
    return QSize(std::max(px(h * 2.6), px(neededWidth())), px(h));
}

QSize GameButton::minimumSizeHint() const {
    const double h = _height > 0 ? _height : 40;
    return QSize(px(neededWidth()), px(h));
}

// The rectangle left for the texts. A button of 100 by 40 has padding 8 and 6, which leaves 84 by
// 28; a side inset of 0.1 takes 10 instead of 8 and leaves 80. A leading widget takes its side and
// a gap of 6 off the left. Small buttons can give a negative size, which callers must handle.
QRectF GameButton::textAreaFor(QSizeF size) const {
    const auto m = GameButtonMetrics::forHeight(size.height(), _narrow);
    const double inset = std::max(m.padH, _sideInset * size.width());
    const double ends = std::max(m.padV, _endInset * size.height());
    QRectF area = QRectF(QPointF(0, 0), size).adjusted(inset, ends, -inset, -ends);
    if (_leading) {
        const double side = std::min(size.height() - 2 * m.padV, 28.0);
        area.setLeft(area.left() + side + 6);
    }
    return area;
}

QRectF GameButton::textArea() const { return textAreaFor(QSizeF(size())); }

ButtonLabelSizes GameButton::sizesFor(QSizeF buttonSize, bool capped) const {
    const QRectF area = textAreaFor(buttonSize);
    const auto m = GameButtonMetrics::forHeight(buttonSize.height(), _narrow);
    // The cap can only lower the largest size, and not below the floor: with a largest size of
    // 13.6 a cap of 12 gives 12, and a cap of 15 changes nothing.
    const double most = capped && _cap ? std::max(std::min(m.maxLabel, *_cap), m.labelFloor()) : m.maxLabel;
    return fitButtonLabels(_label, _subLabel, most, area.height(), std::max(area.width(), 0.0), m.labelFloor(),
                           m.maxSubLabel, _nameLabel, _singleLine ? 1 : 2);
}

// The search measures text many times, so its result is kept for one height and cleared by the
// setters that affect it. An empty label needs no width.
double GameButton::neededWidth() const {
    const double h = _height > 0 ? _height : (height() > 0 ? height() : 40);
    if (_label.isEmpty()) return 0;
    if (_needed && _needed->first == h) return _needed->second;
    const double w = searchNeededWidth(h);
    _needed = std::pair{h, w};
    return w;
}

double GameButton::searchNeededWidth(double h) const {
    // The width a label needs is the width at which it shows whole, never one it fits by an ellipsis.
    // The row's cap only ever lowers the label, so the width is the label's own need.
    const auto fitsAt = [&](double w) {
        const auto sizes = sizesFor(QSizeF(w, h), false);
        return sizes.fitted && sizes.whole;
    };
    // Wide enough for the whole label on one line at the floor is always
    // enough when the height is; search down from there to the narrowest fit.
    const auto m = GameButtonMetrics::forHeight(h, _narrow);
    TextStyle one = labelStyle(m.labelFloor());
    double wide = measureText(_label, one, 0).size.width();
    if (_subLabel) wide = std::max(wide, measureText(*_subLabel, subLabelStyle(7), 0).size.width());
    double hi = std::max(8.0, wide + 2 * m.padH + 2);
    if (_leading) hi += std::min(h - 2 * m.padV, 28.0) + 6;
    // Insets on both sides leave 1 - 2 * inset of the width: text 60 wide with an inset of 0.2
    // needs 62 / 0.6, about 103. The limit of 0.45 keeps the divisor well above zero.
    if (_sideInset > 0 && _sideInset < 0.45) hi = std::max(hi, (wide + 2) / (1 - 2 * _sideInset));
    // Measured apart from its box, a line can come out a hair narrower than the box
    // then needs; a few steps up settle it.
    for (int i = 0; i < 8 && !fitsAt(hi); ++i) hi += 4;
    // No width tried was enough, as when the height is too small for the texts; the widest one
    // tried is returned.
    if (!fitsAt(hi)) return hi;
    double lo = 0;
    // Halves the interval until it is at most a pixel wide. hi is replaced only by widths that
    // fit, so the width rounded up below comes from one that was tested.
    while (hi - lo > 1) {
        const double mid = (lo + hi) / 2;
        (fitsAt(mid) ? hi : lo) = mid;
    }
    return std::ceil(hi);
}

// These events can change which buttons form a row. After a change of parent, parentWidget() is
// already the new one, so the new row is the one shared.
bool GameButton::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Move:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ParentChange: scheduleRowShare(); break;
        default: break;
    }
    return PressableBase::event(e);
}

void GameButton::scheduleRowShare() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    static const char* const kPending = "vornLabelRowPending";
    // The flag on the parent merges requests: a layout pass that moves ten buttons queues one
    // share, which runs later from the geometry they then have.
    if (parent->property(kPending).toBool()) return;
    parent->setProperty(kPending, true);
    ui::later(parent, [parent] {
        // Cleared before the sharing, so a change that comes up during it can queue another pass.
        parent->setProperty(kPending, false);
        shareLabelSizesAmong(parent);
    });
}

void GameButton::resizeEvent(QResizeEvent*) {
    scheduleRowShare();
    _fitCache.reset();
    _needed.reset();
    if (_leading) {
        const auto m = GameButtonMetrics::forHeight(height(), _narrow);
        const double side = std::max(0.0, std::min(height() - 2 * m.padV, 28.0));
        // The leading widget is a square of at most 28, centred in height: in a button 40 high it
        // is 28 wide and sits 6 from the top.
        _leading->setGeometry(px(m.padH), px((height() - side) / 2), px(side), px(side));
    }
}

void GameButton::setLabelSizeCap(std::optional<double> cap) {
    // Sharing runs after every layout change and mostly hands back the same cap; stopping here
    // saves the new fit and the repaint.
    if (cap == _cap) return;
    _cap = cap;
    // The needed width stays cached, because it is searched without the cap.
    _fitCache.reset();
    updateLook();
}

double GameButton::ownLabelSize() const {
    // Without a cap the cached fit already is the label's own size, so nothing is measured again.
    if (!_cap) return currentSizes().labelSize;
    return sizesFor(QSizeF(size()), false).labelSize;
}

// The factor that brings label and sub-label into the area. Texts 35 high in 28 give 0.8, but a
// label of 12 with a floor of 10 may shrink only to 10 / 12 = 0.83, and the column then stands out
// a little.
double GameButton::columnScale(const ButtonLabelSizes& sizes) const {
    const QRectF area = textArea();
    // Without an area or a label size there is nothing to scale, and the division at the end needs
    // a size above zero.
    if (area.width() <= 0 || area.height() <= 0 || sizes.labelSize <= 0) return 1.0;
    const auto metrics = GameButtonMetrics::forHeight(height(), _narrow);
    double total = measureText(_label, labelStyle(sizes.labelSize, _singleLine ? 1 : 2), area.width()).size.height();
    if (_subLabel && sizes.subLabelSize)
        total += measureText(*_subLabel, subLabelStyle(*sizes.subLabelSize), area.width()).size.height();
    // The column is scaled down, never up, to fit the area, but never takes the
    // label under its floor: a label that still does not fit asks for a wider
    // button (neededWidth) rather than shrinking to a speck.
    double scale = total > area.height() && total > 0 ? area.height() / total : 1.0;
    return std::max(scale, std::min(1.0, metrics.labelFloor() / sizes.labelSize));
}

double GameButton::drawnLabelSize() const {
    const auto sizes = currentSizes();
    return sizes.labelSize * columnScale(sizes);
}

// The cache holds for one text area size. Changes that leave that size alone, such as a new label
// or cap, must reset it themselves.
ButtonLabelSizes GameButton::currentSizes() const {
    const QRectF area = textArea();
    if (_fitCache && _fitFor == area.size()) return *_fitCache;
    _fitCache = sizesFor(QSizeF(size()));
    _fitFor = area.size();
    return *_fitCache;
}

// Returns the picture's name and whether to draw it nine-sliced. A picture the cache lacks is
// replaced by the theme's or the red button, which is then nine-sliced whatever the setting.
std::pair<QString, bool> GameButton::art() const {
    const QString fallback = QString::fromLatin1(_danger ? kRedButton : GameUiTheme::of(this).button);
    const QString asset = _imageAsset ? *_imageAsset : fallback;
    if (!PictureCache::instance().has(asset)) return {fallback, true};
    return {asset, _nineSlice};
}

void GameButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (const auto& observe = labelObserver(); observe && !_label.isEmpty())
        observe({parentWidget(), geometry(), _label, drawnLabelSize()});
    // Mid-press the face is drawn scaled, as it is; at rest it is one kept picture,
    // dimmed inside it when inactive, so a row of labels costs a copy each.
    if (pressScale() != 1.0) {
        paintPressTransform(p);
        paintFace(p);
        return;
    }
    const auto& skin = GameUiTheme::of(this);
    const auto [asset, nine] = art();
    const QChar sep(0x1F);
    const auto rgba = [](const std::optional<QColor>& c) { return c ? QString::number(c->rgba()) : QString(); };
    // The key must hold everything paintFace reads besides size and pixel ratio, which are passed
    // on their own. A new look setting left out of it would keep showing the old picture. The
    // separator keeps neighbouring texts apart, and the has_value entry tells an empty sub-label
    // from none.
    const QString key = _label + sep + _subLabel.value_or(QString()) + sep + QString::number(_subLabel.has_value()) +
                        sep + asset + sep + QString::number(nine) + sep + QString::number(isActive()) +
                        QString::number(isDown()) + QString::number(_narrow) + QString::number(_singleLine) +
                        QString::number(_nameLabel) + QString::number(_leading != nullptr) + sep +
                        QString::number(std::lround(_sideInset * 4096)) + sep +
                        QString::number(std::lround(_endInset * 4096)) + sep + rgba(_labelColor) + sep +
                        rgba(_subLabelColor) + sep + QString::number(skin.labelDark) + sep +
                        QString::number(skin.labelSecondary) + sep + QString::number(_cap.value_or(0));
    _face.draw(p, QPointF(0, 0), size(), devicePixelRatioF(), key, [&](QPainter& fp) {
        paintPressTransform(fp);
        paintFace(fp);
    });
}

// Draws the picture, then the press shade, then the texts as one column centred in the text area,
// so the shade does not darken the label.
void GameButton::paintFace(QPainter& p) {
    const auto& skin = GameUiTheme::of(this);
    const QRectF box = QRectF(rect());
    const auto [asset, nine] = art();
    auto& cache = PictureCache::instance();
    const QPixmap& pic = cache.picture(asset);
    if (!pic.isNull()) {
        if (nine) {
            p.drawPixmap(QPointF(0, 0), cache.nineSlice(asset, size(), kButtonCentre));
        } else {
            // Smoothing is off so that the stretched picture keeps hard pixel edges.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawPixmap(box, pic, QRectF(pic.rect()));
        }
    }
    if (isDown() && isActive()) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        p.fillPath(path, QColor(0, 0, 0, 46));
    }
    const QRectF area = textArea();
    if (area.width() <= 0 || area.height() <= 0) return;
    const auto sizes = currentSizes();
    const auto metrics = GameButtonMetrics::forHeight(height(), _narrow);
    TextStyle ls = labelStyle(sizes.labelSize, _singleLine ? 1 : 2);
    ls.name = _nameLabel;
    ls.nominalSize = metrics.maxLabel;
    ls.color = _labelColor.value_or(argb(skin.labelDark));
    ls.shadowColor = QColor(0, 0, 0, 140);
    ls.shadowOffset = {0, 1};
    ls.shadowBlur = 1.5;
    const Qt::Alignment h = _leading ? Qt::AlignLeft : Qt::AlignHCenter;
    ls.align = h | Qt::AlignTop;
    const auto lm = measureText(_label, ls, area.width());
    double total = lm.size.height();
    TextStyle ss;
    TextLayoutResult sm;
    if (_subLabel && sizes.subLabelSize) {
        ss = subLabelStyle(*sizes.subLabelSize);
        ss.color = _subLabelColor.value_or(argb(skin.labelSecondary));
        ss.shadowColor = QColor(0, 0, 0, 115);
        ss.shadowBlur = 1;
        ss.align = h | Qt::AlignTop;
        sm = measureText(*_subLabel, ss, area.width());
        total += sm.size.height();
    }
    const double scale = columnScale(sizes);
    p.save();
    // Centres the column by its scaled height: 20 high in an area of 28 starts 4 below the area's
    // top.
    const double top = area.top() + (area.height() - total * scale) / 2;
    p.translate(area.left(), top);
    p.scale(scale, scale);
    // The painter is scaled by now, so the width is divided by the scale: an area 80 wide at 0.8
    // becomes 100, which is drawn 80 wide again.
    const double w = area.width() / scale;
    ls.nominalSize = metrics.maxLabel / scale;  // the floor holds for the size drawn, scale included
    drawText(p, QRectF(0, 0, w, lm.size.height()), _label, ls);
    if (_subLabel && sizes.subLabelSize) drawText(p, QRectF(0, lm.size.height(), w, sm.size.height()), *_subLabel, ss);
    p.restore();
}

// --------------------------------------------------------------------------------------

GameIconButton::GameIconButton(double size, QWidget* parent) : PressableBase(parent), _side(size) {
    setFixedSize(std::max(1, px(size)), std::max(1, px(size)));
}

void GameIconButton::setSide(double size) {
    _side = size;
    setFixedSize(std::max(1, px(size)), std::max(1, px(size)));
}

QSize GameIconButton::sizeHint() const { return QSize(px(_side), px(_side)); }
void GameIconButton::setImageAsset(const std::optional<QString>& asset) { _imageAsset = asset; updateLook(); }

// The glyph's size is a fraction of the button's side: 0.5 of a side of 40 draws it at 20.
void GameIconButton::setIconText(const QString& text, double fraction, QColor color) {
    _iconText = text;
    _iconFraction = fraction;
    _iconColor = color;
    updateLook();
}

// A painter takes precedence over the icon text; an empty function brings the text back.
void GameIconButton::setIconPainter(std::function<void(QPainter&, const QRectF&)> painter) {
    _iconPainter = std::move(painter);
    updateLook();
}

void GameIconButton::setSemanticsLabel(const QString& label) { setAccessibleName(label); }

void GameIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Applied first, so picture, shade and icon shrink and dim together.
    paintPressTransform(p);
    const auto& skin = GameUiTheme::of(this);
    const QString asset = _imageAsset ? *_imageAsset : QString::fromLatin1(skin.roundButton);
    const QRectF box = QRectF(rect());
    const QPixmap pm = PictureCache::instance().scaled(asset, size(), true, Qt::KeepAspectRatio);
    if (!pm.isNull()) {
        // The scaled picture keeps its proportions and can be smaller than the button on one axis,
        // so it is centred.
        p.drawPixmap(QPointF((width() - pm.width()) / 2.0, (height() - pm.height()) / 2.0), pm);
    }
    if (isDown() && isActive()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 46));
        p.drawEllipse(box);
    }
    if (_iconPainter) {
        // The painter gets the button's full box and draws under the press transform already set.
        _iconPainter(p, box);
    } else if (!_iconText.isEmpty()) {
        const double glyph = _side * _iconFraction;
        // An emoji is drawn by its own routine, without the icon colour.
        if (isEmojiGrapheme(_iconText)) {
            drawEmojiIcon(p, box, _iconText, glyph);
            return;
        }
        TextStyle s;
        s.size = glyph;
        s.lineHeight = 1.0;
        s.color = _iconColor;
        s.align = Qt::AlignCenter;
        s.maxLines = 1;
        drawText(p, box, _iconText, s, true);
    }
}

}  // namespace vorn

#pragma once
// The two buttons of every screen, drawn from the skin's pixel art: a labelled
// button (localised label, optional small English sub-label under it) and a
// round picture button. Both press down, dim while inactive and, on a tap,
// play the interface click before the caller's action. Tab (never a click)
// gives them the focus; the navigator draws the focus ring and presses the
// focused one on Enter or Space, and only ever in the top route.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QRect>
#include <QString>

#include "ui/components/keyed_picture.h"

class QVariantAnimation;

namespace vorn {

struct ButtonLabelSizes {
    double labelSize = 0;
    std::optional<double> subLabelSize;
    bool fitted = true;  // false: nothing fitted, these are the smallest sizes
    bool whole = true;   // false: the label fits only by ending in "…"
};

// Largest label size (and sub-label size) at which both fit the area, searched
// downwards in half-pixel steps. Words are never cut; an ellipsis is the last
// resort, and a name (`name`) never gets one.
ButtonLabelSizes fitButtonLabels(const QString& label, const std::optional<QString>& subLabel, double maxSize,
                                 double availableHeight, double availableWidth, double minSize, double subMaxSize,
                                 bool name = false, int maxLines = 2);
double fitFontSize(const QString& text, double maxHeight, double maxWidth, double startSize);

// Widths of buttons that share a row `available` wide (gaps left out): each
// the `preferred` width, and a button whose label needs more at its floor
// (needed[i], GameButton::neededWidth) takes it from the others' room while
// they keep what they need. When the row cannot hold every need, each gets
// its share of the row in proportion.
std::vector<double> shareRowWidths(const std::vector<double>& needed, double preferred, double available);

class GameButton;
// A row (or column) of buttons reads as one set when its labels share a size:
// each button is held to the smallest size at which every label of the row fits.
// Called by the row's owner after it has given the buttons their sizes.
void shareLabelSize(const std::vector<GameButton*>& row);
// The same for every row among the parent's own buttons. A button schedules this
// for its parent (once per event-loop turn) whenever it is moved, resized,
// relabelled, shown or hidden, so no row's owner has to remember it.
void shareLabelSizesAmong(QWidget* parent);

// What a button drew its label at; the gallery's fit report groups these into
// rows and flags a row whose labels differ.
struct ButtonLabelEvent {
    const QWidget* parent;
    QRect geometry;  // in the parent
    QString label;
    double size;     // the label's drawn size, the column's shrink included
};
// Called for every label a button paints while set; none by default.
void setButtonLabelObserver(std::function<void(const ButtonLabelEvent&)> observer);
// The rows among drawn labels whose sizes differ: buttons of one parent and one
// height side by side (one top) or stacked (one left and width). A button drawn
// more than once counts by its last paint.
std::vector<std::vector<ButtonLabelEvent>> unevenLabelRows(const std::vector<ButtonLabelEvent>& drawn);

struct GameButtonMetrics {
    double maxLabel, minLabel, maxSubLabel;
    double padH, padV;
    static GameButtonMetrics forHeight(double h, bool narrow);
    // Below this height a button's sides and ends are at their thinnest.
    static constexpr double thinSidesBelow = 28;
    // The smallest size a label is fitted down to: the range's own smallest, or
    // the text floor of the largest when that is higher.
    double labelFloor() const;
};

class PressableBase : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressableBase(QWidget* parent);
    void setOnPressed(std::function<void()> fn);
    void setActiveEnabled(bool enabled);
    bool isActive() const { return _enabled && static_cast<bool>(_onPressed); }
    double pressScale() const { return _scale; }

Q_SIGNALS:
    // The control looks different now: for a layer that draws it from a kept
    // picture, which cannot tell this control's own repaints from those asked
    // for by what moves beneath it.
    void lookChanged();

protected:
    // Repaints and says so.
    void updateLook() {
        update();
        Q_EMIT lookChanged();
    }
    void refreshActive();
    bool event(QEvent* e) override;
    void paintPressTransform(class QPainter& p) const;

private:
    void animateScale(double to);
    std::function<void()> _onPressed;
    bool _enabled = true;
    double _scale = 1.0;
    QVariantAnimation* _scaleAnim = nullptr;
};

class GameButton : public PressableBase {
    Q_OBJECT
public:
    explicit GameButton(QWidget* parent = nullptr);
    GameButton(const QString& label, const std::optional<QString>& subLabel, std::function<void()> onPressed,
               QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSubLabel(const std::optional<QString>& subLabel);
    void setLeading(QWidget* leading);  // the caller's small square element (an item icon)
    void setImageAsset(const std::optional<QString>& asset);
    void setDanger(bool danger);
    bool danger() const { return _danger; }
    void setNarrowLabelRange(bool narrow);
    // Keeps the labels these shares of the width and of the height away from the
    // edges, for art with ornaments at its ends and rules along its top and
    // bottom that a long label must not run into.
    void setLabelInsets(double fractionOfWidth, double fractionOfHeight);
    void setNineSlice(bool nineSlice);
    void setLabelColor(std::optional<QColor> c);
    void setSubLabelColor(std::optional<QColor> c);
    void setSemanticsLabel(const QString& label);
    // The label is a name the player chooses by (a target, an item): it is never
    // cut with an ellipsis.
    void setLabelIsName(bool name);
    // The label keeps to one line (neededWidth then asks for the room of one line).
    void setSingleLineLabel(bool single);
    // A fixed height in logical pixels; the width follows the layout unless fixed too.
    void setButtonHeight(double h);
    // The narrowest width at which the labels fit at this height without going
    // under the label floor (two lines where the height has room for them).
    double neededWidth() const;
    // Holds the label at or under `cap` (never under its floor); none: the button's own fit.
    void setLabelSizeCap(std::optional<double> cap);
    std::optional<double> labelSizeCap() const { return _cap; }
    // The size the label fits at on its own, whatever its row holds it to.
    double ownLabelSize() const;
    // The label's size as drawn: the fitted size times the shrink of a column
    // that still does not fit the face.
    double drawnLabelSize() const;

    const QString& label() const { return _label; }
    const std::optional<QString>& subLabel() const { return _subLabel; }
    ButtonLabelSizes currentSizes() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;

private:
    void scheduleRowShare();
    // The picture the face is drawn from and whether it is laid out as a nine-slice.
    std::pair<QString, bool> art() const;
    void paintFace(QPainter& p);
    QRectF textArea() const;
    QRectF textAreaFor(QSizeF size) const;
    ButtonLabelSizes sizesFor(QSizeF buttonSize, bool capped = true) const;
    double columnScale(const ButtonLabelSizes& sizes) const;
    double searchNeededWidth(double height) const;
    QString _label;
    std::optional<QString> _subLabel;
    QWidget* _leading = nullptr;
    std::optional<QString> _imageAsset;
    bool _danger = false;
    bool _narrow = false;
    bool _nameLabel = false;
    bool _singleLine = false;
    double _sideInset = 0;
    double _endInset = 0;
    bool _nineSlice = true;
    std::optional<QColor> _labelColor, _subLabelColor;
    double _height = 0;
    std::optional<double> _cap;
    mutable std::optional<ButtonLabelSizes> _fitCache;
    mutable QSizeF _fitFor;
    mutable std::optional<std::pair<double, double>> _needed;  // (height, width)
    KeyedPicture _face;
};

class GameIconButton : public PressableBase {
    Q_OBJECT
public:
    explicit GameIconButton(double size, QWidget* parent = nullptr);
    void setImageAsset(const std::optional<QString>& asset);
    // The centred icon: a glyph (emoji or symbol) at a fraction of the side...
    void setIconText(const QString& text, double fraction, QColor color);
    // ...or painted by the caller into the icon's box.
    void setIconPainter(std::function<void(QPainter&, const QRectF&)> painter);
    void setSemanticsLabel(const QString& label);
    void setSide(double size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _side;
    std::optional<QString> _imageAsset;
    QString _iconText;
    double _iconFraction = 0.5;
    QColor _iconColor;
    std::function<void(QPainter&, const QRectF&)> _iconPainter;
};

}  // namespace vorn

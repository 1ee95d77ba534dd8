#pragma once
// The framed blocks every screen is built of, and the small controls drawn on
// art: panels, the title banner, outlined text, the little picture bar, an
// item's icon and an opacity fade that always runs at full length.
#include <functional>
#include <optional>

#include <QColor>
#include <QEasingCurve>
#include <QMargins>
#include <QWidget>

#include "ui/components/game_text.h"
#include "ui/components/keyed_picture.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_scaffold.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace vorn {

struct ItemDefinition;

class GamePanel : public QWidget {
    Q_OBJECT
public:
    explicit GamePanel(QWidget* parent = nullptr);
    void setPadding(QMargins padding);
    void setDark(bool dark);
    void setBorder(bool border);
    void setSkinOverride(std::optional<GameUiSkin> skin);
    void setTextured(bool textured);
    void setFrameOpacity(double opacity);
    void setTint(std::optional<QColor> tint);

    // Paints a panel into a rectangle; widgets that draw many cards use this.
    struct Look {
        bool dark = false;
        bool border = false;
        bool textured = false;
        double frameOpacity = 0.52;
        std::optional<QColor> tint;
        bool operator==(const Look&) const = default;
    };
    static void paintPanel(QPainter& p, const QRectF& r, const GameUiSkinData& skin, const Look& look);
    // The part of a panel painted into `r` that hides what lies under it: a
    // textured panel's opaque picture inside its rounded corners, a plain
    // panel's frame inside its corners where the frame's centre is opaque.
    static QRect opaqueRectFor(const QRect& r, const GameUiSkinData& skin, const Look& look);
    // The same for this panel as GamePanel paints it.
    QRect paintedOpaqueRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    // Draws the panel's art with `content` painted over it, both from one kept
    // picture: `key` names what the content shows (the art's size, skin and look
    // are added). A panel of text beside the fight's animation is then one copy
    // a frame rather than the art and a copy per line over it.
    void drawKept(QPainter& p, const QString& key, const std::function<void(QPainter&)>& content);

private:
    Look _look;
    std::optional<GameUiSkin> _skin;
    // The art as last painted, for the size, skin and look it was painted for:
    // a textured panel is four full-size layers under a rounded clip, and a
    // panel beside an animation is painted on every frame of it.
    KeyedPicture _picture;
    std::optional<GameUiSkinData> _pictureSkin;
    Look _pictureLook;
};

class GameBanner : public QWidget, public ScaffoldCover {
    Q_OBJECT
public:
    GameBanner(const QString& title, double height, double fontSize, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setBannerHeight(double height);
    void setFontSize(double fontSize) { _fontSize = fontSize; update(); }

    struct Metrics {
        double fontSize, letterSpacing, padH, padV;
    };
    static Metrics metricsFor(double height, double fontSize);
    QRect opaqueRect() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintArt(QPainter& p) const;
    QString _title;
    double _height;
    double _fontSize;
    KeyedPicture _picture;
};

class GameOutlinedText : public QWidget {
    Q_OBJECT
public:
    explicit GameOutlinedText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setStyle(const TextStyle& style);
    const QString& text() const { return _text; }
    const TextStyle& style() const { return _style; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

Q_SIGNALS:
    // New text or style: for a layer that draws this text from a kept picture.
    void lookChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    TextStyle _style;
    int _version = 0;  // counts changes of text and style: the kept picture's key
    KeyedPicture _picture;
};

class GameProgressBar : public QWidget {
    Q_OBJECT
public:
    GameProgressBar(double value, double width, double height, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return _value; }
    // The inset of the fill inside the tube.
    static QPointF insetFor(double width, double height);
    static void paintBar(QPainter& p, const QRectF& r, double value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _value;
};

class ItemIcon : public QWidget {
    Q_OBJECT
public:
    ItemIcon(const ItemDefinition& item, double size, QWidget* parent = nullptr);
    static void paintIcon(QPainter& p, const QRectF& box, const QString& iconAsset, const QString& emoji);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _asset;
    QString _emoji;
};

// Fades its child to a new opacity, starting from the value shown now, even
// mid-fade; the first opacity shows at once without a fade.
class PreserveAnimatedOpacity : public QWidget {
    Q_OBJECT
public:
    PreserveAnimatedOpacity(QWidget* child, double opacity, int durationMs, QEasingCurve curve = QEasingCurve::Linear,
                            QWidget* parent = nullptr);
    void setOpacity(double opacity);
    void setDuration(int ms) { _durationMs = ms; }
    double shownOpacity() const;
    double targetOpacity() const { return _target; }
    QWidget* child() const { return _child; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* _child;
    QGraphicsOpacityEffect* _effect;
    QVariantAnimation* _anim;
    double _target;
    int _durationMs;
    QEasingCurve _curve;
};

}  // namespace vorn

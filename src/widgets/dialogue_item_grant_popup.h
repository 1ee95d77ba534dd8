#pragma once
// The card that pops up in a talk when a character hands an item over: the
// item's picture and "Received ...", popping in for 720 ms and held 420 ms.
#include <functional>
#include <optional>

#include <QWidget>

class QVariantAnimation;

namespace vorn {

class DialogueItemGrantPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int popMs = 720;
    static constexpr int holdMs = 420;
    DialogueItemGrantPopup(QString emoji, std::optional<QString> iconAsset, QString text, std::function<void()> onDone,
                           QWidget* parent = nullptr);
    const QString& text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _emoji;
    std::optional<QString> _icon;
    QString _text;
    std::function<void()> _onDone;
    QVariantAnimation* _anim;
    double _t = 0;
};

}  // namespace vorn

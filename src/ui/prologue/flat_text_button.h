#pragma once
// A flat text button without art: the "Skip" of the prologue and the credits.
#include <functional>

#include <QAbstractButton>

#include "ui/components/game_text.h"

namespace vorn {

class FlatTextButton : public QAbstractButton {
    Q_OBJECT
public:
    FlatTextButton(const QString& text, const TextStyle& style, std::function<void()> onPressed,
                   QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextStyle _style;
};

}  // namespace vorn

#pragma once
// The signed gold change that rises and fades beside the status bar's gold.
#include <functional>

#include <QWidget>

class QVariantAnimation;

namespace vorn {

class GoldDeltaToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 900;
    GoldDeltaToast(int delta, std::function<void()> onDone, QWidget* parent = nullptr);
    // A new amount while it rises changes the text, not where the rise stands.
    void setDelta(int delta);
    int delta() const { return _delta; }
    QString text() const;
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _delta;
    std::function<void()> _onDone;
    QVariantAnimation* _anim;
    double _v = 0;
};

}  // namespace vorn

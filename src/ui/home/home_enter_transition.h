#pragma once
// The curtain that closes over the title before a journey starts: two side
// panels and a rising band of dark fog with climbing motes, ending in solid
// dark. Takes no pointer input, runs once from its first frame and reports
// its end exactly once.
#include <functional>

#include <QWidget>

namespace vorn {

class TimedProgress;

void paintEnterCurtain(class QPainter& p, QSizeF size, double progress);

class HomeEnterTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 780;
    explicit HomeEnterTransition(std::function<void()> onComplete, QWidget* parent = nullptr);
    double progress() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TimedProgress* _progress;
    std::function<void()> _onComplete;
    bool _completed = false;
};

}  // namespace vorn

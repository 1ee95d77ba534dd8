#pragma once
// The short intro laid over the play box when a fight is about to begin: the
// scene dims, bands sweep across from alternating sides, a flash, the
// "ENCOUNTER!" banner with the foes' names, and a bright slash under a white
// veil. It swallows every click and key while it plays, plays once, and reports
// its end once; taken away early, it never reports.
#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace vorn {

class EncounterTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 1200;

    EncounterTransition(std::function<void()> onFinished, QString subtitle, QWidget* parent = nullptr);
    ~EncounterTransition() override;

    const QString& subtitle() const { return _subtitle; }
    double progress() const { return _t; }
    // Stops the intro at one moment, never to report (the gallery draws it there).
    void holdAt(double t);

    // One whole frame of the intro on `area` (the play box) at progress t.
    static void paintFrame(QPainter& p, const QRectF& area, double t, const QString& subtitle);
    // The opacity of the banner and subtitle at progress t.
    static double titlesOpacity(double t);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;

private:
    void complete();
    void setProgress(double t);

    std::function<void()> _onFinished;
    QString _subtitle;
    double _t = 0;
    bool _started = false;
    bool _finished = false;
    QPointer<QVariantAnimation> _anim;
    // What had the keys before the intro took them, to have them back when it goes.
    QPointer<QWidget> _focusBefore;
};

}  // namespace vorn

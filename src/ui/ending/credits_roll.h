#pragma once
// The credits after the Site's ending: eighteen entries rise over 32 s; Skip
// stops them; then the list stands (scrollable) with two buttons: back to the
// game, or straight back to the title screen at the bottom of the stack.
#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

class QScrollArea;

namespace vorn {

class FlatTextButton;
class GameButton;
class TimedProgress;

struct CreditLine {
    QString role;  // may be empty
    QString name;
};

// The names of the two outside companies the technology line credits.
inline constexpr const char* kCreditsTechSupportLine = "Qt, nlohmann/json, utf8proc, GoogleTest";

class CreditsColumn : public QWidget {
    Q_OBJECT
public:
    CreditsColumn(std::vector<CreditLine> lines, bool compact, QWidget* parent = nullptr);
    int contentHeight(int width) const;
    // Where the list's last line is drawn, in the column's pixels.
    QRectF lastLineRect() const;
    void setCompact(bool compact) {
        if (compact != _compact) { _compact = compact; update(); }
    }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return contentHeight(w); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<CreditLine> _lines;
    bool _compact;
};

class CreditsRoll : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 32000;
    explicit CreditsRoll(std::function<void()> onDone, QWidget* parent = nullptr);

    static std::vector<CreditLine> lines();
    bool finished() const { return _finished; }
    double progress() const;
    void skip();
    FlatTextButton* skipButton() const { return _skipButton; }
    GameButton* keepExploringButton() const { return _keep; }
    GameButton* titleButton() const { return _title; }
    // Where the moving list's top stands now, in page pixels.
    double listOffset() const;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void finish();
    void relayout();
    void backToTitle();

    class EdgeFade;

    std::function<void()> _onDone;
    TimedProgress* _scroll;
    CreditsColumn* _column = nullptr;
    QScrollArea* _standing = nullptr;
    EdgeFade* _standingFade = nullptr;
    EdgeFade* _standingHeadFade = nullptr;
    FlatTextButton* _skipButton;
    GameButton* _keep;
    GameButton* _title;
    bool _finished = false;
    bool _standsAtEnd = true;
};

}  // namespace vorn

#pragma once
// The page the title gives way to when a file of the game's own install is
// missing or unreadable: it names the file and asks for a reinstall, and the
// only way on is to quit. The texts are compiled in, so this page needs no file.
#include <QWidget>

namespace vorn {

class GameButton;
class GameOutlinedText;

class BrokenInstallPage : public QWidget {
    Q_OBJECT
public:
    explicit BrokenInstallPage(const QString& file, QWidget* parent = nullptr);

    QString titleText() const;
    QString messageText() const;
    GameButton* quitButton() const { return _quit; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void relayout();

    GameOutlinedText* _title = nullptr;
    GameOutlinedText* _message = nullptr;
    GameButton* _quit = nullptr;
};

}  // namespace vorn

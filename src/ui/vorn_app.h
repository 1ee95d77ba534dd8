#pragma once
// The application window. Below it lives one frame: the navigator with the
// title screen at the bottom. The frame is built for the language preference's
// application key; a new key (a language change) throws the whole frame away,
// controller and screens included, and builds a fresh one, while a change that
// keeps the key only renames the window.
#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "services/observable.h"
#include "ui/navigation/navigator.h"

namespace vorn {


class VornApp : public QWidget {
    Q_OBJECT
public:
    explicit VornApp(QWidget* parent = nullptr);
    ~VornApp() override;

    Navigator* navigator() const { return _navigator; }
    std::uint64_t builtForKey() const { return _key; }
    int framesBuilt() const { return _framesBuilt; }

    static constexpr QSize initialSize{1280, 720};

Q_SIGNALS:
    void frameRebuilt();
    // Once, when the window has painted for the first time.
    void firstFramePainted();

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onLocaleChanged();
    void applyLanguage();
    void buildFrame();

    QPointer<Navigator> _navigator;
    std::uint64_t _key = 0;
    Observable::ListenerId _listener = 0;
    bool _rebuildQueued = false;
    int _framesBuilt = 0;
    bool _painted = false;
    bool _closeUnsaved = false;  // the player chose to leave an unsaved journey
};

}  // namespace vorn

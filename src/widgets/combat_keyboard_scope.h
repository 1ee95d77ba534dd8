#pragma once
// The combat screen's hardware keys: while it lives it sees every key press of
// the application (an open overlay does not switch it off), forwards each fresh
// press, not repeats or releases, to `onKey`, and eats the key when it was handled.
#include <functional>

#include <QObject>
#include <QPointer>

namespace vorn {

class CombatKeyboardScope : public QObject {
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(int key)>;
    CombatKeyboardScope(KeyHandler onKey, QObject* parent = nullptr);
    ~CombatKeyboardScope() override;
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyHandler _onKey;
    bool _enabled = true;
    const QEvent* _lastEvent = nullptr;
    QPointer<QObject> _lastWatched;
};

}  // namespace vorn

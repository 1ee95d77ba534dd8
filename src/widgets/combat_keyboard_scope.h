#pragma once
// The combat screen's hardware keys: the screen hands this each key press the
// navigator gave it (it is the top route then, no pause menu or question above
// it); fresh presses, never repeats, go on to `onKey` while the scope is enabled.
#include <functional>

#include <QObject>

class QKeyEvent;

namespace vorn {

class CombatKeyboardScope : public QObject {
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(int key)>;
    CombatKeyboardScope(KeyHandler onKey, QObject* parent = nullptr);
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Whether the press was taken.
    bool handle(const QKeyEvent& key);

private:
    KeyHandler _onKey;
    bool _enabled = true;
};

}  // namespace vorn

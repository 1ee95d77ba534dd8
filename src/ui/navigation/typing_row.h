#pragma once
// The keys of a page's typed line that the navigator routes around whatever
// lies on top: the page's command row under a cover, and the keys typed while
// the page is still on its way.
#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "state/key_route.h"

class QKeyEvent;
class QWidget;

namespace vorn {

// The one answer to "what kind of key is this" for every typed line.
KeyRoute::Kind keyKindOf(const QKeyEvent* e);
// The screens' clock, so a test steps it with every other wait; the times a
// player needs to see what came up follow the screens' pace like their animations.
KeyRoute::Clock::time_point screenKeyClock();
KeyRoute::Timing screenKeyTiming();

// A page whose typed line keeps the keys of a command typed ahead: while
// something covers the page, its key route decides for each key whether it goes
// to the line, to the cover or nowhere.
class TypingRow {
public:
    // `route`: the page's key route, or null once it has none; `covered`: the
    // page's one answer to whether anything lies over it (none: whatever the
    // navigator shows above it).
    static void set(QWidget* page, QWidget* field, std::function<KeyRoute*()> route,
                    std::function<bool()> covered = {});
    static bool has(const QWidget* page);
    // What kind of cover a route, or a layer it lays over itself, is for the keys
    // (see KeyRoute::Cover). Unsaid, a cover keeps its keys and ignores letters,
    // unless it lies on a fight: then it is the fight's.
    static void setCover(QWidget* cover, KeyRoute::Cover kind);
    // The kind of cover `holder` is, with `pagesTopDown` the pages beneath it.
    static KeyRoute::Cover coverOf(const QWidget* holder, const std::vector<QWidget*>& pagesTopDown);
    // Sees a key on its way to `holder` (the top route or its layer) of a stack
    // whose pages are `pagesTopDown`. True when the key was taken here: typed into
    // a row beneath, or kept from the cover.
    static bool take(const std::vector<QWidget*>& pagesTopDown, QWidget* holder, QKeyEvent* e);
    // The player clicked somewhere in the window: the rows' routes learn that the player is looking.
    static void looked(const std::vector<QWidget*>& pagesTopDown);
};

// Keys typed while the page that takes them is on its way (behind a curtain,
// during its slide, over the prologue). From `begin` until the page releases
// them, a key aimed at the page it comes from (the title), or at the page come
// but not yet ready, never acts there: a key that types is held for the arriving
// page's row, in the order typed, any other key goes nowhere. A page shown on
// the way (the prologue) is a cover over that row: its key route decides, as the
// page's own does under a talk, which keys are a command held for the row and
// which are the prologue's. Anything opened over the title on the way (a
// question) keeps its own keys and drops what was held before it: the player
// turned to it.
class PageKeyHold : public QObject {
public:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    explicit PageKeyHold(QObject* parent);
    // A page shown on the way to the journey's page, over the title.
    static void setOnTheWay(QWidget* page);
    void begin(const QWidget* from);
    void end();
    bool holding() const { return _from != nullptr; }
    // True when the key, aimed at `top`, was held or kept from it.
    bool take(const QKeyEvent* e, const QWidget* top);
    // A page came on top on the way.
    void shown(const QWidget* page);
    // Something was opened over the title on the way.
    void covered();
    // The title is on top again with the page still on its way.
    void uncovered();
    // Whether what is held was typed while a page lay on the way: the player typed
    // at it, not at the game, so its commands are held and told, never run.
    bool typedOverACover() const { return _overCover; }
    // The arriving page takes what was held, in the order typed; the way has ended.
    std::vector<Key> release();

private:
    void arm();
    void hold(const QKeyEvent* e, KeyRoute::Kind kind);
    QPointer<const QWidget> _from;
    QPointer<const QWidget> _page;  // the page that came, once it is on top
    std::vector<Key> _held;
    QString _line;  // held since the last Enter: the row's text once it arrives
    KeyRoute _route;
    bool _overCover = false;
    qint64 _armedAt = 0;  // on the screens' clock
};

}  // namespace vorn

#include "widgets/command_input_row.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/typing_row.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {

TypeAhead::Gate gateOf(const GameController& c) {
    switch (c.commandGate()) {
        case GameController::CommandGate::open: return TypeAhead::Gate::open;
        case GameController::CommandGate::gap: return TypeAhead::Gate::gap;
        case GameController::CommandGate::closed: break;
    }
    return TypeAhead::Gate::closed;
}

}  // namespace

CommandInputRow::CommandInputRow(GameController& controller, std::function<bool()> covered, QWidget* parent)
    : GamePanel(parent), _controller(controller), _covered(std::move(covered)), _field(new QLineEdit(this)),
      _send(new GameIconButton(40, this)), _gapTimer(new QTimer(this)),
      _typeAhead({screenKeyClock, [this] { return gateOf(_controller); }, [this] { return _controller.commandGapLeft(); },
                  [this] { return _covered && _covered(); },
                  [this](const std::string& text) { _controller.executeCommand(text); }},
                 screenKeyTiming()) {
    setObjectName(QStringLiteral("command-row"));
    setDark(false);
    setBorder(false);
    setTextured(false);
    _field->setObjectName(QStringLiteral("command-input"));
    _field->setFrame(false);
    _field->setPlaceholderText(QString::fromStdString(AppLocalizations::of().cmdHint()));
    _field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
    // The row keeps the cursor after a command: the next letters are the next
    // command's, on a keyboard where the player types one after another.
    connect(_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(_field, &QLineEdit::textEdited, this, [this] { _offer.clear(); });
    // The field lets its selection go with the cursor; an offer keeps looking like one.
    _field->installEventFilter(this);
    _gapTimer->setSingleShot(true);
    _gapTimer->setTimerType(Qt::PreciseTimer);
    connect(_gapTimer, &QTimer::timeout, this, [this] { wake(); });
    _send->setObjectName(QStringLiteral("command-send"));
    _send->setSemanticsLabel(QString::fromStdString(AppLocalizations::of().cmdSend()));
    _send->setIconPainter([this](QPainter& p, const QRectF& box) {
        const double side = 18 * LandscapeLayout::uiScaleOf(this);
        const QSize sz(px(side), px(side));
        const QPixmap pm = PictureCache::instance().scaled(QStringLiteral("assets/ui/minimap_arrow_b.png"), sz, true);
        if (!pm.isNull()) p.drawPixmap(QPointF(box.center().x() - sz.width() / 2.0, box.center().y() - sz.height() / 2.0), pm);
    });
    _send->setOnPressed([this] {
        submit();
        // Sent by the button, by a click or the ring, the next command is typed all the same.
        _field->setFocus(Qt::OtherFocusReason);
    });
    refresh();
}

void CommandInputRow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    GamePanel::keyPressEvent(e);
}

void CommandInputRow::submit() {
    const QString text = _field->text().trimmed();
    if (text.isEmpty()) return;
    // Sent, waiting or held, the command has left the line: the next one is typed afresh.
    _offer.clear();
    _field->clear();
    if (_typeAhead.submit(text.toStdString()) == TypeAhead::Sent::waiting && !_gapTimer->isActive()) wake();
}

void CommandInputRow::wake() {
    const QPointer<CommandInputRow> self(this);
    const auto next = _typeAhead.wake();
    if (!self) return;
    if (next) _gapTimer->start(static_cast<int>(next->count()));
}

bool CommandInputRow::settle() {
    const auto refusal = _typeAhead.settle(_field->text().trimmed().toStdString());
    if (!refusal) return false;
    const QPointer<CommandInputRow> self(this);
    _controller.noteTypedAheadNotRun(refusal->notRun);
    if (!self) return false;
    // Offered whole and selected: Enter sends it, a letter typed replaces it.
    _offer = QString::fromStdString(refusal->offered);
    _field->setText(_offer);
    _field->selectAll();
    return true;
}

bool CommandInputRow::offerUntouched() const { return !_offer.isEmpty() && _field->text() == _offer; }

bool CommandInputRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::FocusOut && offerUntouched()) {
        // Deselected by the field once this returns: selected again right after, so
        // an offer shows as one for as long as the next letter would replace it.
        const QPointer<CommandInputRow> self(this);
        ui::later(this, [self] {
            if (self && self->offerUntouched() && !Navigator::holdsFocus(self->_field)) self->_field->selectAll();
        });
    }
    return GamePanel::eventFilter(watched, event);
}

void CommandInputRow::takeCursor() {
    // An offer nobody has touched stays one, also after Escape: the next letter replaces it.
    if (offerUntouched()) {
        _field->selectAll();
    } else {
        _field->deselect();
        _field->end(false);
    }
    if (!Navigator::holdsFocus(_field)) _field->setFocus(Qt::OtherFocusReason);
}

void CommandInputRow::refresh() {
    const auto& skin = GameUiTheme::of(this);
    QPalette pal = _field->palette();
    pal.setColor(QPalette::Text, argb(skin.labelDark));
    pal.setColor(QPalette::PlaceholderText, argb(skin.labelSecondary));
    pal.setColor(QPalette::Base, Qt::transparent);
    // Refreshed on every notification of the controller: a font or palette set
    // again, even unchanged, re-polishes and repaints the field.
    if (pal != _field->palette()) _field->setPalette(pal);
    updateGeometry();
    applyScale();
}

double CommandInputRow::textSizeFor(double scale) { return std::max(14 * scale, leastTextSize); }

// The sizes follow the box the row stands in, so they are taken again whenever
// the row is resized or shown: the box may have changed while the page was covered.
void CommandInputRow::applyScale() {
    const double s = LandscapeLayout::uiScaleOf(this);
    const QFont f = gameFont(textSizeFor(s), 600);
    if (f != _field->font()) _field->setFont(f);
    const double side = LandscapeLayout::minTouch(this, 36);
    _send->setSide(side);
    if (_send->size() != QSize(px(side), px(side))) _send->setFixedSize(px(side), px(side));
    const QMargins pad(px(14 * s), px(8 * s), px(10 * s), px(8 * s));
    if (contentsMargins() != pad) setPadding(pad);
    const int l = px(14 * s), r = px(10 * s);
    _send->move(width() - r - _send->width(), (height() - _send->height()) / 2);
    const int fieldH = std::min(height(), px(textSizeFor(s) * 1.6 + 8));
    _field->setGeometry(l, (height() - fieldH) / 2, std::max(10, width() - l - r - _send->width() - px(4 * s)), fieldH);
}

QSize CommandInputRow::sizeHint() const {
    const double s = LandscapeLayout::uiScaleOf(this);
    return {300, px(LandscapeLayout::minTouch(this, 36) + 16 * s)};
}

void CommandInputRow::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    applyScale();
}

void CommandInputRow::showEvent(QShowEvent* e) {
    GamePanel::showEvent(e);
    applyScale();
}

}  // namespace vorn

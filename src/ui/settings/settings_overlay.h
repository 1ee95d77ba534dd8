#pragma once
// The settings panel: music, effects and move-pad switches, the language, the
// guide replay, an optional way back to the title, and the About section. It
// opens as an overlay panel from the title screen, the status bar, the dock's
// More sheet and the combat pause menu. While a setting changed in this run
// could not be stored, a notice under the switches says so and why.
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "services/observable.h"
#include "services/tutorial_preferences.h"
#include "ui/components/game_button.h"
#include "ui/game_ui_theme.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QVBoxLayout;

namespace vorn {

class AudioPreferences;
class UiPreferences;
class LocalePreferences;
class GameOutlinedText;
class LandscapeOverlayRoute;

// The on/off switch of the settings rows; flips only when its preference
// object says the value changed.
class GameSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit GameSwitch(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return _on; }
    QSize sizeHint() const override { return {44, 26}; }
    std::function<void(bool)> onToggle;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool _on = false;
};

struct SettingsLanguage {
    const char* tag;
    const char* nativeName;
};
// The eleven languages sorted by native name in code-unit order.
const std::vector<SettingsLanguage>& settingsLanguagesSorted();

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    SettingsPanel(GameUiSkin skin, TutorialScope scope, std::function<void()> onReturnToTitle,
                  QWidget* parent = nullptr);
    ~SettingsPanel() override;

    // Test and gallery access to the parts of the panel.
    GameSwitch* musicSwitch() const { return _music; }
    GameSwitch* effectsSwitch() const { return _effects; }
    GameSwitch* movePadSwitch() const { return _movePad; }
    QComboBox* languageList() const { return _language; }
    GameButton* replayButton() const { return _replay; }
    GameButton* returnButton() const { return _return; }
    QAbstractButton* aboutHeader() const { return _aboutHeader; }
    // The notice that a setting lasts only for this run; hidden while every one is stored.
    GameOutlinedText* notKeptNotice() const { return _notKept; }
    QWidget* aboutBody() const { return _aboutBody; }
    QString versionLabel() const;
    QString selectedLocaleTag() const { return _selectedLocaleTag; }

    // Shows a language as chosen (as the list does) and runs the change.
    void chooseLanguage(const QString& tag);

    static QString fallbackVersionLabel() { return QStringLiteral("0.9.14 (14)"); }
    static QString initialVersionLabel() { return QStringLiteral("0.9.14"); }

protected:
    void showEvent(QShowEvent*) override;
    // The language list by keyboard: the arrows walk it, Enter changes to the entry shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool languageKey(const QKeyEvent& e);
    void sizeButtons();
    void refresh();
    void showSelected();
    // Why a setting as it stands is not on disk, or none.
    WriteFailure settingNotKept() const;
    void showNotKept();
    void onLanguageChanged(const QString& tag);
    void closePanel();
    void loadVersionLabel();
    QWidget* switchRow(const QString& label, GameSwitch*& out);
    QWidget* linkRow(const QString& label, const QString& value, std::function<void()> onTap);

    GameUiSkin _skin;
    TutorialScope _scope;
    std::function<void()> _onReturnToTitle;
    AudioPreferences& _audio;
    UiPreferences& _ui;
    LocalePreferences& _locale;
    TutorialPreferences& _tutorial;
    std::vector<std::pair<Observable*, Observable::ListenerId>> _subscriptions;
    QString _selectedLocaleTag;
    QString _versionLabel;
    GameSwitch* _music = nullptr;
    GameSwitch* _effects = nullptr;
    GameSwitch* _movePad = nullptr;
    QComboBox* _language = nullptr;
    GameButton* _replay = nullptr;
    GameButton* _return = nullptr;
    QAbstractButton* _aboutHeader = nullptr;
    QWidget* _aboutBody = nullptr;
    GameOutlinedText* _versionValue = nullptr;
    GameOutlinedText* _privacyText = nullptr;
    GameOutlinedText* _notKept = nullptr;
    bool _updatingList = false;
};

struct SettingsEntry {
    // Plays the open sound and shows the panel; the close sound plays when it goes.
    static LandscapeOverlayRoute* open(QWidget* context, GameUiSkin skin, TutorialScope scope,
                                       std::function<void()> onReturnToTitle, std::function<void()> closed = {});
};

class SettingsGearButton : public GameIconButton {
    Q_OBJECT
public:
    SettingsGearButton(GameUiSkin skin, double size, TutorialScope scope, std::function<void()> onReturnToTitle,
                       QWidget* parent = nullptr);
};

}  // namespace vorn

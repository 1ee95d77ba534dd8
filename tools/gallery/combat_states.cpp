// Gallery states of the combat screen: a lone hero, a full party against four
// with statuses, a fight drawn from emoji alone, a round mid-playback with
// floaters and a critical spark, a long fight's log at its newest rounds, the
// timing meter mid-sweep, the item picker, the pause menu, the guide at the
// command bar, the ring walked off the commands and the victory spoils, in each
// of the four skins; and the last fight's item picker with the whole bag of food
// and potions.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "domain/combat/combat_encounter.h"
#include "fixtures/combat_playback_scene.h"
#include "gallery.h"
#include "l10n/app_localizations.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/game_ui_theme.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/navigation/navigator.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"

namespace vorn::gallery {
namespace {

struct Fight {
    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    TurnCombatScreen* screen = nullptr;
};

CombatActor ally(const char* base, const std::string& name, const char* emoji, int order, int hp, int maxHp,
                 std::optional<CompanionRole> role, int charges, int chargeMax, bool isHero = false) {
    return CombatActor(std::string(base) + "#0", base, CombatSide::ally, name, maxHp, hp, isHero ? 9 : 6,
                       CombatActorOptions{.emoji = emoji, .defense = 3, .speed = isHero ? 7 : 5, .isHero = isHero,
                                          .role = role, .commandOrder = order, .skillChargeMax = chargeMax,
                                          .skillCharges = charges});
}

CombatActor foe(const char* base, int n, const std::string& name, const char* emoji, int hp, int maxHp) {
    return CombatActor(std::string(base) + "#" + std::to_string(n), base, CombatSide::enemy, name, maxHp, hp, 5,
                       CombatActorOptions{.emoji = emoji, .defense = 2, .speed = 4 + n});
}

MapLayer layerFor(GameUiSkin skin) {
    switch (skin) {
        case GameUiSkin::fantasy: return MapLayer::surface;
        case GameUiSkin::cave: return MapLayer::cave;
        case GameUiSkin::vezaz: return MapLayer::tower;
        case GameUiSkin::site: return MapLayer::site;
    }
    return MapLayer::surface;
}

// Who fights: the hero alone against a wolf, a full party against four, or a party
// and a pack whose templates have no sprite sheet, so every card shows its emoji
// (joined and variation-selector emoji among them, and two with none at all).
enum class Cast { solo, party, strangers };

// The shipped world in the gallery's language, in a fight laid out here.
Fight makeFight(const Context& ctx, GameUiSkin skin, Cast cast) {
    TutorialPreferences::instance().load();
    TutorialPreferences::instance().markCombatSeen();
    Fight f;
    f.controller = std::make_unique<GameController>();
    f.controller->setLocaleTag(ctx.lang);
    f.controller->init();
    f.controller->mapLayer = layerFor(skin);
    if (GameSession* s = f.controller->session.get()) {
        const auto& m = s->messages();
        std::vector<CombatActor> allies{ally("player", m["player_name"], "🧑", 0, 52, 60, std::nullopt, 2, 2, true)};
        std::vector<CombatActor> enemies{foe("forest_wolf", 0, "Grey Wolf", "🐺", 14, 18)};
        if (cast == Cast::strangers) {
            allies = {ally("stray_hero", m["player_name"], "🧙‍♂️", 0, 41, 60, std::nullopt, 1, 2, true),
                      ally("stray_guard", "Hollin", "🛡️", 1, 30, 30, CompanionRole::warrior, 2, 2),
                      ally("stray_friend", "Wick", "", 2, 9, 24, CompanionRole::rogue, 0, 0)};
            enemies = {foe("stray_crow", 0, "Carrion Crow", "🐦‍⬛", 7, 10), foe("stray_chain", 1, "Chain Horror", "⛓️", 22, 22),
                       foe("stray_thing", 2, "Nameless Thing", "", 15, 15)};
            allies[0].statuses = {{"regen", 2, 1}};
            enemies[1].statuses = {{"poison", 1, 2}};
        }
        if (cast == Cast::party) {
            allies.push_back(ally("bram", "Bram", "🪓", 1, 38, 44, CompanionRole::warrior, 1, 2));
            allies.push_back(ally("seren", "Seren", "🕊️", 2, 12, 30, CompanionRole::healer, 0, 3));
            allies.push_back(ally("pip", "Pip", "🧒", 3, 25, 28, CompanionRole::rogue, 0, 0));
            enemies.push_back(foe("cave_bat", 1, "Cave Bat", "🦇", 9, 10));
            enemies.push_back(foe("goblin_scout", 2, "Goblin Scout", "👺", 16, 20));
            enemies.push_back(foe("giant_spider", 3, "Giant Spider", "🕷️", 30, 30));
            allies[0].statuses = {{"regen", 2, 1}, {"attackUp", 2, 1}};
            allies[2].defending = true;
            enemies[0].statuses = {{"poison", 2, 3}, {"bleed", 1, 1}};
            enemies[2].statuses = {{"stun", 1, 1}};
        }
        // The world's own names in the gallery's language, for the long-language layouts.
        for (auto& a : allies)
            if (const CompanionState* c = s->companions.find(a.baseId)) a.name = c->name;
        for (auto& e : enemies)
            if (const MonsterState* mon = s->monster(e.baseId)) e.name = mon->name;
        s->encounter = std::make_shared<CombatEncounter>(std::move(allies), std::move(enemies), HeldItemIds{});
        s->inCombat = true;
        for (const char* id : {"lesser_potion", "bread", "focus_draught"}) {
            if (s->item(id)) s->invAdd(id);
        }
        if (s->item("lesser_potion")) s->invAdd("lesser_potion");
    }
    f.window = std::make_unique<QWidget>();
    f.window->resize(ctx.size);
    f.nav = new Navigator(f.window.get());
    f.nav->setGeometry(0, 0, ctx.size.width(), ctx.size.height());
    f.nav->push(new QWidget(), PageTransition{});
    f.screen = new TurnCombatScreen(*f.controller);
    f.nav->push(f.screen, PageTransition{});
    return f;
}

QImage grab(Fight& f) {
    f.window->show();
    settle();
    f.screen->refreshNow();
    settle(8);
    return f.window->grab().toImage();
}

const std::pair<GameUiSkin, const char*> kSkins[] = {
    {GameUiSkin::fantasy, "fantasy"}, {GameUiSkin::cave, "cave"}, {GameUiSkin::vezaz, "vezaz"}, {GameUiSkin::site, "site"}};

void registerAll() {
    for (const auto& [skin, name] : kSkins) {
        const GameUiSkin sk = skin;
        const std::string n = name;
        static std::vector<Registrar> regs;
        regs.emplace_back("combat_solo_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::solo);
            return grab(f);
        });
        regs.emplace_back("combat_emoji_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::strangers);
            f.screen->state().selectCommand(CombatCommandOption::attack);
            return grab(f);
        });
        regs.emplace_back("combat_party_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            auto& st = f.screen->state();
            st.selectCommand(CombatCommandOption::defend);
            return grab(f);
        });
        // Every ally has its order: the coming round's order of all eight fighters shows.
        regs.emplace_back("combat_order_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            auto& st = f.screen->state();
            for (int i = 0; i < 4 && st.phase == CombatUiPhase::pickingCommand; ++i)
                st.selectCommand(CombatCommandOption::defend);
            return grab(f);
        });
        regs.emplace_back("combat_playback_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            auto& st = f.screen->state();
            // A round caught mid-step: a critical blow on the wolf, a heal on the healer.
            qint64 now = 100000;
            ui::setClockForTests([&now] { return now; });
            ui::setAnimationScale(1);
            vorn::testing::catchMidStep(st, {.damage = 36, .wolfHpShown = 4, .healerHpShown = 20, .missedId = "cave_bat#1"});
            CombatActionStep step;
            step.kind = CombatActionKind::attack;
            if (const auto* enc = st.encounter()) {
                step.message = f.controller->session->messages().combatCrit(enc->actorById("player#0")->name,
                                                                            enc->actorById("forest_wolf#0")->name, 36);
            }
            st.roundSteps = {step};
            f.window->show();
            settle(2);
            f.screen->refreshNow();
            now += 150;  // the floaters and the spark part-way
            settle(2);
            QImage img = f.window->grab().toImage();
            ui::setAnimationScale(0);
            ui::setClockForTests({});
            return img;
        });
        regs.emplace_back("combat_meter_" + n, [sk](const Context& ctx) {
            qint64 now = 100000;
            ui::setClockForTests([&now] { return now; });
            Fight f = makeFight(ctx, sk, Cast::solo);
            auto& st = f.screen->state();
            st.selectCommand(CombatCommandOption::skill);
            st.confirmTarget(*st.encounter()->actorById("forest_wolf#0"));
            f.window->show();
            settle();
            f.screen->refreshNow();
            now += st.sweepDurationMs() * 7 / 10;
            settle(4);
            QImage img = f.window->grab().toImage();
            ui::setClockForTests({});
            return img;
        });
        regs.emplace_back("combat_longfight_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            auto& st = f.screen->state();
            // Deep in a long fight: the log has run past its panel and shows the newest rounds.
            if (const auto* enc = st.encounter()) {
                const auto& m = f.controller->session->messages();
                const std::string& hero = enc->actorById("player#0")->name;
                const std::string& wolf = enc->actorById("forest_wolf#0")->name;
                for (int round = 1; round <= 9; ++round) {
                    st.logLines.push_back(m.combatRoundStart(round));
                    st.logLines.push_back(m.combatAttack(hero, wolf, 10 + round));
                    st.logLines.push_back(round % 3 ? m.combatMiss(wolf, hero) : m.combatCrit(wolf, hero, 2 * round));
                }
            }
            return grab(f);
        });
        regs.emplace_back("combat_items_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            f.screen->state().selectCommand(CombatCommandOption::item);
            return grab(f);
        });
        if (sk == GameUiSkin::site) {
            // The last fight's item step: the bag also holds the food and potions found on
            // the way, so the row shows nearly every name a fight can offer.
            const auto lastFightBag = [](Fight& f) {
                if (GameSession* s = f.controller->session.get()) {
                    for (const char* id : {"glow_mushroom", "honey_cake", "site_ration", "fish", "honey_mead",
                                           "scp_261_snack", "greater_potion", "antidote", "war_tonic",
                                           "stoneskin_salve", "scp_500_pill"}) {
                        if (s->item(id)) s->invAdd(id);
                    }
                }
                f.screen->state().selectCommand(CombatCommandOption::item);
            };
            regs.emplace_back("combat_items_last_fight", [sk, lastFightBag](const Context& ctx) {
                Fight f = makeFight(ctx, sk, Cast::party);
                lastFightBag(f);
                return grab(f);
            });
            // The same bag with the keys walked to its last item: the strip has followed.
            regs.emplace_back("combat_items_last_fight_end", [sk, lastFightBag](const Context& ctx) {
                Fight f = makeFight(ctx, sk, Cast::party);
                lastFightBag(f);
                f.window->show();
                settle();
                for (std::size_t i = 0; i < f.controller->combatUsableItems().size(); ++i) {
                    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                    QApplication::sendEvent(f.screen, &right);
                }
                return grab(f);
            });
        }
        regs.emplace_back("combat_item_receiver_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            auto& st = f.screen->state();
            // The item is chosen and the keys aim it at the second ally.
            st.selectCommand(CombatCommandOption::item);
            st.onKey(Qt::Key_Return);
            st.onKey(Qt::Key_Right);
            return grab(f);
        });
        regs.emplace_back("combat_tab_ring_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            f.window->show();
            settle();
            // One Tab: the ring and the chosen command's frame move to the second command together.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(f.screen, &tab);
            settle();
            return grab(f);
        });
        // Shift+Tab from the chosen command to the Menu button: the ring alone marks where Enter acts.
        regs.emplace_back("combat_tab_away_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            f.window->show();
            settle();
            QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::sendEvent(f.screen, &backtab);
            settle();
            return grab(f);
        });
        // The guide's second step lights the command bar: the ring is on the guide's Next only.
        regs.emplace_back("combat_guide_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            f.window->show();
            settle();
            TutorialPreferences::instance().requestCombatReplay();
            settle();
            if (UiTutorialOverlay* guide = f.screen->tutorialOverlay()) guide->next();
            QImage img = grab(f);
            TutorialPreferences::instance().markCombatSeen();
            return img;
        });
        regs.emplace_back("combat_pause_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            f.window->show();
            settle();
            f.screen->showPauseMenu();
            return grab(f);
        });
        regs.emplace_back("combat_victory_" + n, [sk](const Context& ctx) {
            Fight f = makeFight(ctx, sk, Cast::party);
            f.window->show();
            settle();
            // The spoils in the gallery's language: three of the pack, two items, a boss line and banter.
            const GameSession& s = *f.controller->session;
            std::vector<std::string> defeated, loot;
            for (const auto& e : s.encounter->enemies) {
                if (defeated.size() < 3) defeated.push_back(e.emoji + " " + e.name);
            }
            for (const char* id : {"lesser_potion", "wolf_fang"}) {
                if (const ItemDefinition* item = s.item(id)) loot.push_back(item->label());
            }
            const auto& m = s.messages();
            auto* overlay = new CombatVictoryOverlay(
                CombatReward(defeated, loot, 24, 40, {m.msg("combat_boss_defeated", {{"name", s.encounter->enemies[2].name}})},
                             std::string(m["companion_banter_warrior"])),
                {});
            f.nav->pushOverlay(overlay, 0);
            return grab(f);
        });
    }
}

const bool kRegistered = (registerAll(), true);

}  // namespace
}  // namespace vorn::gallery

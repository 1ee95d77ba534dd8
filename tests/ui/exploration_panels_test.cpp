// The bag panel and the dialogue overlay over the fixture world.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "exploration_world.h"
#include "l10n/app_localizations.h"
#include "qt_app.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"
#include "ui/components/landscape_overlay.h"
#include "ui/exploration/dialogue_state.h"
#include "ui/exploration/exploration_model.h"
#include "ui/navigation/navigator.h"
#include "widgets/dialogue_item_grant_popup.h"
#include "widgets/inventory_panel.h"
#include "widgets/map_header_strip.h"
#include "widgets/strip_edge_arrow.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/quick_command_panel.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

// Each test gets its own controller, bag, window and navigator with a blank page on top, which is
// where the panels and dialogue overlays go. The raw pointers own nothing and dangle once the
// window has been reset.
class PanelTest : public ::testing::Test {
protected:
    // The order counts: the controller comes first because the panels are built over it, and the
    // page must be on the navigator before a test asks for an overlay above it. The last spin lets
    // the window settle before the test body starts.
    void SetUp() override {
        controller = vorn::testing::makeExplorationController();
        // Inventory order: satchel (1), stone (2), potion (3), draught (4), bomb (5), scroll (6), pack (7).
        auto& inv = controller->session->inventory;
        // The bag is emptied first so that the numbers depend on nothing but the list below. Item
        // numbers are positions counted from 1, and many tests rely on them.
        inv.clear();
        for (const char* id : {"bag_starter", "stone", "lesser_potion", "focus_draught", "smoke_bomb", "magic_scroll",
                               "big_pack"}) {
            inv.set(id, 1);
        }
        // Setting an id that is already in the bag changes its count and keeps its place. The
        // potion therefore stays number 3, now with two units.
        inv.set("lesser_potion", 2);
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        nav = new Navigator(window.get());
        nav->setGeometry(0, 0, 1280, 720);
        page = new QWidget;
        nav->push(page, PageTransition{});
        window->show();
        spin();
    }
    // The window goes before the controller, since its widgets were given a reference to that
    // controller. The spin then lets events still queued run while the controller is alive.
    void TearDown() override {
        window.reset();
        spin();
    }
    // Opens the bag over the page and hands back the panel inside the new route, or null if the
    // route's body is of another type. The pointer is good only while that route stays open, so
    // tests must not touch it after an action that closes the bag.
    InventoryPanel* open(InventoryPanelMode mode) {
        auto* route = InventoryPanel::show(page, *controller, mode, GameUiSkin::fantasy);
        spin();
        return qobject_cast<InventoryPanel*>(route->body());
    }
    // Looks at the top route alone. With the blank page on top the cast fails and the answer is
    // false, so false means that no overlay is left above the page.
    bool overlayOpen() const { return qobject_cast<LandscapeOverlayRoute*>(nav->topRoute()) != nullptr; }
    // An ASSERT inside a helper returns from the helper, not from the test. A null widget is
    // recorded as a fatal failure here, yet the calling test carries on with its next line, so
    // callers that go on to use the widget assert it themselves.
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        spin();
    }

    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QWidget* page = nullptr;
};

// Joins id and number into one string, such as "stone#2", so that one comparison checks which
// entries are listed, their order and the number each would send in a command.
std::vector<std::string> ids(const std::vector<InventoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.id + "#" + std::to_string(e.index));
    return out;
}

}  // namespace

TEST_F(PanelTest, EntriesKeepTheirInventoryNumbersThroughEveryFilter) {
    // The unknown item takes number 8 without being listed, so the charm added next must come out
    // as 9. Numbering the listed entries instead would give 8, and a command sent with that number
    // would hit the wrong item.
    controller->session->inventory.set("unknown_thing", 1);  // never listed, still numbered
    controller->session->inventory.set("charm", 1);
    const GameSession* s = controller->session.get();
    // The gaps between the numbers are the point: the stone, the draught and the bomb are filtered
    // out, yet the scroll after them is still 6 and not 3.
    EXPECT_EQ(ids(inventoryEntries(s, InventoryPanelMode::usable)),
              (std::vector<std::string>{"bag_starter#1", "lesser_potion#3", "magic_scroll#6", "big_pack#7"}));
    // The starter bag is missing here although the usable list has it. The big pack is listed
    // because it is not equipped; a later test equips it and then expects it to be gone from this
    // list.
    EXPECT_EQ(ids(inventoryEntries(s, InventoryPanelMode::droppable)),
              (std::vector<std::string>{"stone#2", "lesser_potion#3", "focus_draught#4", "smoke_bomb#5",
                                        "magic_scroll#6", "big_pack#7", "charm#9"}));
    // Nine ids are in the bag and one has no definition, which leaves eight. A null session must
    // give an empty list and not a crash.
    EXPECT_EQ(inventoryEntries(s, InventoryPanelMode::all).size(), 8u);
    EXPECT_TRUE(inventoryEntries(nullptr, InventoryPanelMode::all).empty());
}

// The bread starts as number 8. Once the stone has been dropped it is number 7, so a number
// remembered from when the detail was opened would no longer point at it.
TEST_F(PanelTest, UseFromTheAllListSendsTheCurrentNumberAndReturnsToTheList) {
    // Two units let the test see both outcomes: after the first use the panel goes back to its
    // list, and after the second it closes.
    controller->session->inventory.set("bread", 2);
    auto* panel = open(InventoryPanelMode::all);
    ASSERT_NE(panel, nullptr);
    click(findNamed<GameButton>(panel, "inventory-item-bread"));
    ASSERT_EQ(panel->selection(), std::optional<std::string>("bread"));
    // Another item leaves the bag while the detail is open: the number is taken at the tap.
    controller->executeCommand("drop 2");
    ASSERT_FALSE(controller->session->hasItem("stone"));
    // Sets a known value so that the healing can be seen: anything above 10 afterwards shows that
    // the bread took effect.
    controller->session->playerHp = 10;
    click(findNamed<GameButton>(panel, "inventory-action-use"));
    ASSERT_TRUE(controller->session->hasItem("bread"));
    // One of the two units is gone. Since one is left, the overlay stays open and the selection is
    // cleared, which is how the panel shows its list again.
    EXPECT_EQ(controller->session->inventory.at("bread"), 1);
    EXPECT_GT(controller->session->playerHp, 10);
    EXPECT_TRUE(overlayOpen());
    EXPECT_FALSE(panel->selection().has_value());
    // The last unit closes the panel.
    click(findNamed<GameButton>(panel, "inventory-item-bread"));
    click(findNamed<GameButton>(panel, "inventory-action-use"));
    EXPECT_FALSE(controller->session->hasItem("bread"));
    EXPECT_FALSE(overlayOpen());
}

// In the filtered lists one action is enough to close the bag, for equipping as well as for
// dropping. The two halves share one session, so the bag equipped in the first half decides what
// the second half may list.
TEST_F(PanelTest, EquipAndDropByNumberCloseTheFilteredPanels) {
    auto* usable = open(InventoryPanelMode::usable);
    click(findNamed<GameButton>(usable, "inventory-item-big_pack"));
    auto* equip = findNamed<GameButton>(usable, "inventory-action-use");
    ASSERT_NE(equip, nullptr);
    // The click closes the panel, so neither the button nor the panel is used after this line; the
    // checks read the session and the navigator instead.
    click(equip);
    EXPECT_EQ(controller->session->equippedBag, "big_pack");
    EXPECT_FALSE(overlayOpen());

    auto* droppable = open(InventoryPanelMode::droppable);
    EXPECT_EQ(findNamed<GameButton>(droppable, "inventory-item-big_pack"), nullptr);  // the equipped bag stays
    click(findNamed<GameButton>(droppable, "inventory-item-smoke_bomb"));
    EXPECT_EQ(findNamed<GameButton>(droppable, "inventory-action-use"), nullptr);  // combat-only
    click(findNamed<GameButton>(droppable, "inventory-action-drop"));
    EXPECT_FALSE(controller->session->hasItem("smoke_bomb"));
    EXPECT_FALSE(overlayOpen());
}

TEST_F(PanelTest, TeleportPicksExactlyTheTappedRoom) {
    // A visited room whose name contains another visited room's name.
    controller->session->rooms.at("clearing").name = "Forest Edge Clearing";
    // The chooser is expected to offer visited rooms, so both targets are marked. With the new
    // name, matching a room by part of its name could confuse the clearing with the forest edge,
    // while the buttons are found by room id.
    controller->session->rooms.at("clearing").visited = true;
    controller->session->rooms.at("meadow").visited = true;
    auto* panel = open(InventoryPanelMode::all);
    click(findNamed<GameButton>(panel, "inventory-item-magic_scroll"));
    click(findNamed<GameButton>(panel, "inventory-action-use"));
    // Using the scroll puts a second overlay over the bag, so the top route has to be read again
    // to reach the room buttons.
    auto* route = qobject_cast<LandscapeOverlayRoute*>(nav->topRoute());
    ASSERT_NE(route, nullptr);
    auto* here = findNamed<GameButton>(route, "teleport-forest_entrance");
    ASSERT_NE(here, nullptr);
    // The room the player stands in is listed but its button is inactive.
    EXPECT_FALSE(here->isActive());
    click(findNamed<GameButton>(route, "teleport-meadow"));
    EXPECT_EQ(controller->session->currentRoomId, "meadow");
    // The scroll is used up: the bag closes too.
    EXPECT_FALSE(controller->session->hasItem("magic_scroll"));
    // Two overlays were stacked, the room chooser over the bag. Closing just the upper one would
    // leave the bag as top route and fail here.
    EXPECT_FALSE(overlayOpen());
}

// Drives the state by hand, without a widget or a timer, so each tick is one step of typing. The
// first beat passes through typing, rewards and waiting; the second has nothing to type or give.
TEST(DialogueStateTest, TypesByGraphemesAndWalksRewardsInOrder) {
    DialogueResult d;
    d.emoji = "";
    // The first of the three rewards has neither an item nor gold, so two are left to walk
    // through: the charm, then 5 gold.
    d.beats.push_back({"Odo", "a👋🏽é", "", "", {{std::nullopt, std::nullopt}, {"charm", std::nullopt}, {std::nullopt, 5}}, false});
    d.beats.push_back({"", "", "", "", {}, true});
    DialogueState s(d);
    // startBeat returns whether the beat is already over. False means that there is text to type
    // and that ticks are needed.
    EXPECT_FALSE(s.startBeat(0));
    // The hand with its skin tone is two code points and eight bytes in UTF-8, but counts as one.
    // Typing by code point would show the hand in its plain colour for one tick.
    EXPECT_EQ(s.textLength(), 3);  // a, the waving hand with its tone, é
    s.tick();
    EXPECT_EQ(s.shownText(), "a");
    s.tick();
    EXPECT_EQ(s.shownText(), "a👋🏽");
    // The third tick shows the last of the three characters and returns true. As this beat has
    // rewards, the state moves to them and not straight to waiting.
    EXPECT_TRUE(s.tick());
    EXPECT_EQ(s.phase(), DialoguePhase::rewards);
    ASSERT_EQ(s.rewards().size(), 2u);  // the empty reward is left out
    // nextReward only looks at the reward in front; rewardDone is what moves on. After the second
    // call nothing is left, and the state goes to waiting.
    EXPECT_EQ(s.nextReward()->itemId, std::optional<std::string>("charm"));
    s.rewardDone();
    EXPECT_EQ(s.nextReward()->gold, std::optional<int>(5));
    s.rewardDone();
    EXPECT_EQ(s.phase(), DialoguePhase::waiting);
    // The dialogue's emoji is empty, so the portrait falls back to a plain figure.
    EXPECT_EQ(s.portraitEmoji(), "👤");
    // An empty beat is over before it starts.
    EXPECT_TRUE(s.startBeat(1));
    EXPECT_EQ(s.phase(), DialoguePhase::waiting);
}

// Follows one talk from start to end through the order of its callbacks. The item's callback is
// held back and the gold's is answered at once, which shows that the overlay waits for each Done
// before it starts the next reward.
TEST_F(PanelTest, DialogueOverlayPlaysRewardsOneByOneAndClosesAfterTheLastBeat) {
    DialogueResult d;
    d.emoji = "🧔";
    d.beats.push_back({"Odo", "Hi", "", "", {{"charm", std::nullopt}, {std::nullopt, 7}}, false});
    d.beats.push_back({"Odo", "Bye", "../outside.png", "", {}, false});
    std::vector<std::string> trace;
    // Keeps the overlay's Done until the test calls it, standing in for an item that is still on
    // its way to the bag.
    NpcDialogueOverlay::Done pendingFlight;
    NpcDialogueOverlay::Callbacks cb;
    cb.onClose = [&] { trace.push_back("close"); };
    cb.onItemGranted = [&](const std::string& id, QPointF, NpcDialogueOverlay::Done done) {
        trace.push_back("fly " + id);
        pendingFlight = std::move(done);
    };
    cb.onGoldDelta = [&](int amount, NpcDialogueOverlay::Done done) {
        trace.push_back("gold " + std::to_string(amount));
        done();
    };
    auto* overlay = new NpcDialogueOverlay(d, *controller, GameUiTheme::data(GameUiSkin::fantasy), cb, page);
    overlay->setGeometry(page->rect());
    overlay->show();
    spin();
    // A tap during typing reveals the whole text; taps during the rewards do nothing.
    QTest::mouseClick(overlay, Qt::LeftButton);
    spin();
    // The reveal ends the typing, and the first reward follows some time later, so the test waits
    // for the first entry in the trace before it checks anything.
    EXPECT_TRUE(waitUntil([&] { return !trace.empty(); }));
    EXPECT_EQ(overlay->state().shownText(), "Hi");
    // Exactly one entry: the gold must not start while the charm's Done is outstanding.
    EXPECT_EQ(trace, (std::vector<std::string>{"fly charm"}));
    EXPECT_EQ(overlay->popup(), nullptr);
    QTest::mouseClick(overlay, Qt::LeftButton);
    // The tap came during the rewards, so the beat has not moved on and the hint is still fully
    // transparent.
    EXPECT_EQ(overlay->state().beatIndex(), 0);
    EXPECT_EQ(overlay->hintOpacity(), 0.0);
    // Finishing the flight starts the next reward within the same call. No spin is needed before
    // the gold shows up in the trace.
    pendingFlight();
    EXPECT_EQ(trace.back(), "gold 7");
    EXPECT_TRUE(waitUntil([&] { return overlay->state().phase() == DialoguePhase::waiting; }));
    EXPECT_EQ(overlay->hintOpacity(), 1.0);
    QTest::mouseClick(overlay, Qt::LeftButton);
    // In the waiting phase a tap goes to the next beat within the click itself.
    EXPECT_EQ(overlay->state().beatIndex(), 1);
    // A portrait from outside the bundle falls back to the emoji.
    EXPECT_TRUE(overlay->portraitPicture().isEmpty());
    EXPECT_EQ(overlay->state().portraitEmoji(), "🧔");
    QTest::mouseClick(overlay, Qt::LeftButton);  // reveal
    EXPECT_TRUE(waitUntil([&] { return overlay->state().phase() == DialoguePhase::waiting; }));
    QTest::mouseClick(overlay, Qt::LeftButton);
    // The first tap revealed the text of the last beat; this one came while it waited, and with no
    // beat left it closes the talk.
    EXPECT_EQ(trace.back(), "close");
}

// The bag's header counts only blades and plates; each entry's details must state the
// weight that total counts, or a potion said to weigh 1 leaves the total unchanged.
TEST_F(PanelTest, EachEntryStatesTheWeightTheBagsTotalCounts) {
    GameSession& s = *controller->session;
    // An item needs both steps: a definition in the session's items and a count in the inventory.
    // With the count alone it would be numbered but never listed.
    s.items.set("sword", ItemDefinition::fromJson(Json::parse(
                             R"({"id": "sword", "name": "Sword", "type": "weapon", "weight": 4, "dmg_bonus": 2})")));
    s.items.set("mail", ItemDefinition::fromJson(Json::parse(
                            R"({"id": "mail", "name": "Mail", "type": "armor", "weight": 3, "def_bonus": 1})")));
    s.inventory.set("sword", 1);
    s.inventory.set("mail", 1);
    const auto& t = AppLocalizations::of();
    // The weights each detail line must state. Items whose type is neither weapon nor armor count
    // as 0, so the whole bag comes to 4 + 3 = 7.
    const std::map<std::string, int> stated = {{"stone", 0}, {"lesser_potion", 0}, {"big_pack", 0},
                                               {"sword", 4}, {"mail", 3}};
    int sum = 0;
    for (const InventoryEntry& e : inventoryEntries(&s, InventoryPanelMode::all)) {
        const auto weight = stated.find(e.id);
        // Entries without an expected weight are passed over here. They still matter below,
        // because the session's total covers the whole bag and must not exceed the sum.
        if (weight == stated.end()) continue;
        SCOPED_TRACE(e.id);
        EXPECT_NE(inventoryInfoLine(e).find(t.itemWeight(weight->second)), std::string::npos) << inventoryInfoLine(e);
        sum += weight->second;
    }
    // Guards the loop itself: if the sword or the mail were not listed, their checks would be
    // skipped silently and the sum would fall short of 7.
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(s.totalWeight(), sum);
}

// The bag names an item's kind in the catalogue's words, not as the data's code.
TEST_F(PanelTest, EntriesNameTheKindInThePlayersLanguage) {
    GameSession& s = *controller->session;
    // The messages are shared and constant, so the words are changed by swapping in a new table
    // rather than by editing the old one.
    s.messagesPtr = std::make_shared<const GameMessages>(
        GameMessages::Table{{"item_type_weapon", "Waffe"}, {"item_type_armor", "Rüstung"}});
    s.items.set("sword", ItemDefinition::fromJson(Json::parse(
                             R"({"id": "sword", "name": "Sword", "type": "weapon", "weight": 4, "dmg_bonus": 2})")));
    s.inventory.set("sword", 1);
    const auto entries = inventoryEntries(&s, InventoryPanelMode::all);
    const auto sword = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.id == "sword"; });
    // Must be an ASSERT, since the iterator is dereferenced next and the end iterator may not be.
    ASSERT_NE(sword, entries.end());
    EXPECT_NE(inventoryRowSubLabel(*sword).find("Waffe"), std::string::npos) << inventoryRowSubLabel(*sword);
    // The row shows the bare word, while the details put the same word through the localized
    // itemType phrase, so the whole phrase is looked for.
    EXPECT_NE(inventoryInfoLine(*sword).find(AppLocalizations::of().itemType("Waffe")), std::string::npos)
        << inventoryInfoLine(*sword);
    EXPECT_EQ(inventoryRowSubLabel(*sword).find("WEAPON"), std::string::npos);
}

// A draught of focus heals and restores a skill charge, but only in a fight: its row
// and its details said "Potion · Heal +5", and using it then said it works only in
// battle. Both say what it does, and where.
TEST_F(PanelTest, EntriesSayWhatUsingThemDoesAndWhetherOnlyInAFight) {
    GameSession& s = *controller->session;
    const auto& t = AppLocalizations::of();
    // The three cases separate the two reasons for a fight-only label. Focus has no combat_only
    // flag and gets the label through its skill charge, tonic has the flag but no charge, and tea
    // has neither and must show neither text.
    const struct {
        const char* json;
        bool skill;
        bool battleOnly;
    } cases[] = {
        {R"({"id": "focus", "name": "Focus", "type": "potion", "usable": true, "heal": 5, "skill_charges": 1})", true,
         true},
        {R"({"id": "tonic", "name": "Tonic", "type": "potion", "usable": true, "heal": 5, "combat_only": true})", false,
         true},
        {R"({"id": "tea", "name": "Tea", "type": "potion", "usable": true, "heal": 5})", false, false},
    };
    for (const auto& c : cases) {
        ItemDefinition def = ItemDefinition::fromJson(Json::parse(c.json));
        // The id is copied before the definition is moved into the session, because it is still
        // needed for the inventory and the search.
        const std::string id = def.id;
        s.items.set(id, std::move(def));
        s.inventory.set(id, 1);
        const auto entries = inventoryEntries(&s, InventoryPanelMode::all);
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return x.id == id; });
        ASSERT_NE(e, entries.end());
        for (const std::string& line : {inventoryRowSubLabel(*e), inventoryInfoLine(*e)}) {
            SCOPED_TRACE(id + ": " + line);
            EXPECT_NE(line.find(t.itemHeal(5)), std::string::npos);
            // Compares presence with expectation, so a text that appears where it should not fails
            // just as a missing one does.
            EXPECT_EQ(line.find(t.itemSkillCharges(1)) != std::string::npos, c.skill);
            EXPECT_EQ(line.find(t.itemBattleOnly()) != std::string::npos, c.battleOnly);
        }
    }
}

TEST(ExplorationModelTest, PartyTextNamesEveryCompanionAndIsCutOnlyToItsRoom) {
    auto c = vorn::testing::makeExplorationController();
    GameSession& s = *c->session;
    // With no companions the text is empty, not a lone separator.
    EXPECT_EQ(partyText(s), "");
    CompanionState a;
    a.id = "a";
    a.name = "Ann";
    s.companions.set("a", a);
    CompanionState b;
    b.id = "b";
    b.name = "Bé👍🏽ll";
    s.companions.set("b", b);
    // "ghost" is in the list but has no companion state. It must be skipped without leaving an
    // empty name or a doubled comma between Ann and the next one.
    s.companionList = {"a", "ghost", "b"};
    EXPECT_EQ(partyText(s), "Ann, Bé👍🏽ll");
    s.companionList = {"a"};
    // The list decides who is named: the second companion still has a state but is no longer
    // listed.
    EXPECT_EQ(partyText(s), "Ann");
    // Chinese and Japanese lists take 「、」, not an ASCII comma: "皮普, 布拉姆" read wrong.
    const MessagesPtr english = s.messagesPtr;
    s.messagesPtr = std::make_shared<const GameMessages>(GameMessages::Table{{"list_separator", "、"}});
    s.companionList = {"a", "b"};
    EXPECT_EQ(partyText(s), "Ann、Bé👍🏽ll");
    s.messagesPtr = english;
    s.companionList = {"a"};

    TextStyle style;
    style.size = 14;
    const QString party = QString::fromUtf8("Ann, Bé👍🏽Wolfram");
    // Widths are measured in the same style that the cut uses, so the cases below follow whatever
    // font is present instead of fixed pixel counts.
    auto width = [&](const QString& t) { return measureText(t, style, 0).size.width(); };
    struct Case {
        const char* name;
        double room;
        QString expected;
    };
    // The edges of the cut: a text exactly as wide as its room stays whole, a cut one ends in "…"
    // that has to fit as well, and a room of 1 still gives "A…". The extra 0.5 keeps rounding from
    // deciding the emoji case.
    const Case cases[] = {
        {"room to spare", width(party) + 40, party},
        {"exactly its width", width(party), party},
        {"the emoji whole, not split", width(QString::fromUtf8("Ann, Bé👍🏽…")) + 0.5, QString::fromUtf8("Ann, Bé👍🏽…")},
        {"no room still shows a character", 1, QString::fromUtf8("A…")},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(cutToWidth(party, style, cs.room).toStdString(), cs.expected.toStdString()) << cs.name;
    }
}

TEST_F(PanelTest, TheTapToContinueHintIsSeenOnlyWhileTheBeatWaits) {
    DialogueResult d;
    d.emoji = "🧔";
    d.beats.push_back({"Odo", "Hello there, traveller.", "", "", {}, false});
    auto* overlay = new NpcDialogueOverlay(d, *controller, GameUiTheme::data(GameUiSkin::fantasy), {}, page);
    overlay->setGeometry(page->rect());
    // Looked at before any event runs: with animations at zero length the typing
    // timer would finish the beat on the next turn of the loop.
    overlay->show();
    QWidget* hint = findNamed<QWidget>(overlay, "dialogue-hint");
    ASSERT_NE(hint, nullptr);
    const QColor muted = argb(GameUiTheme::data(GameUiSkin::fantasy).textMuted);
    // Pixels of the muted ink where the hint stands, as the player sees the overlay.
    auto inkSeen = [&] {
        // The overlay is painted into an image with its children, so the hint is judged by what
        // can be seen and not by a flag. The hint's box is in widget coordinates, which match
        // image pixels at a device pixel ratio of 1.
        const QImage img = overlay->grab().toImage();
        const QRect box(hint->mapTo(overlay, QPoint(0, 0)), hint->size());
        int n = 0;
        // QRect's bottom and right are the last row and column inside the box, hence the
        // comparison with <= here and in the inner loop.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // A tolerance in each channel lets the softened edges of the letters count too.
                // For a muted red of 150, values from 111 to 189 pass.
                if (std::abs(c.red() - muted.red()) < 40 && std::abs(c.green() - muted.green()) < 40 &&
                    std::abs(c.blue() - muted.blue()) < 40) {
                    ++n;
                }
            }
        }
        return n;
    };
    EXPECT_EQ(overlay->state().phase(), DialoguePhase::typing);
    EXPECT_EQ(inkSeen(), 0);
    QTest::mouseClick(overlay, Qt::LeftButton);  // reveal the whole text
    ASSERT_TRUE(waitUntil([&] { return overlay->state().phase() == DialoguePhase::waiting; }));
    // Asks for more than 20 pixels so that a few stray ones do not pass as text, and tries again
    // until the hint has appeared.
    EXPECT_TRUE(waitUntil([&] { return inkSeen() > 20; })) << inkSeen();
    // It stands under the text, inside the panel, at its right end.
    const QRect box(hint->mapTo(overlay, QPoint(0, 0)), hint->size());
    EXPECT_TRUE(overlay->rect().contains(box));
    EXPECT_GT(box.left(), overlay->width() / 2);
}

// A beat longer than its box: read from its first line, scrolled by the wheel, a
// drag and the keys; Enter and Space go on, as a tap does.
TEST_F(PanelTest, ALongBeatScrollsInsideItsBoxAndStartsAtItsFirstLine) {
    // The low window makes the text box small. The navigator is in no layout, so it has to be
    // resized by hand along with the window.
    window->resize(480, 270);
    nav->setGeometry(0, 0, 480, 270);
    spin();
    DialogueResult d;
    d.emoji = "🧔";
    QString longText;
    // The sentence is 50 characters long, so the beat has 700, far more than the box can show at
    // this size.
    for (int i = 0; i < 14; ++i) longText += QStringLiteral("The road north is long and the wolves are hungry. ");
    d.beats.push_back({"Odo", longText.toStdString(), "", "", {}, false});
    d.beats.push_back({"Odo", "Bye", "", "", {}, false});
    std::vector<std::string> trace;
    NpcDialogueOverlay::Callbacks cb;
    cb.onClose = [&] { trace.push_back("close"); };
    auto* overlay = new NpcDialogueOverlay(d, *controller, GameUiTheme::data(GameUiSkin::fantasy), cb, page);
    overlay->setGeometry(page->rect());
    overlay->show();
    spin();
    EXPECT_TRUE(overlay->hasFocus()) << "the talk takes the keys when it shows";
    // Revealed at once by a key: the box shows the text from its top.
    QTest::keyClick(overlay, Qt::Key_Return);
    // The beat has no rewards, so revealing its text leads straight to waiting, within the key
    // press.
    ASSERT_EQ(overlay->state().phase(), DialoguePhase::waiting);
    ASSERT_GT(overlay->maxTextScroll(), 0) << "the beat must be longer than its box";
    EXPECT_EQ(overlay->textScroll(), 0);
    EXPECT_TRUE(overlay->rect().contains(overlay->textBoxRect().toAlignedRect()));
    EXPECT_TRUE(QRectF(overlay->rect()).contains(overlay->portraitRect())) << "the portrait fits a low window";

    // One way of scrolling: what to do, and how the offsets before and after must relate.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool(double before, double after)> expect;
    };
    const double max = overlay->maxTextScroll();
    const QPoint mid = overlay->textBoxRect().center().toPoint();
    // A negative angle turns the wheel towards the end of the text, and 120 is one notch of a
    // common mouse. sendEvent delivers the event at once, so the offset can be read right after
    // it.
    auto wheel = [&](int angle) {
        QWheelEvent e(mid, overlay->mapToGlobal(mid), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(overlay, &e);
    };
    // The order matters, as each step starts from the offset the last one left. Up must return to
    // exactly 0 after Down, forty notches run past the end to prove the stop, and PageUp then
    // makes room for the drag.
    const std::vector<Step> steps = {
        {"Down scrolls a line", [&] { QTest::keyClick(overlay, Qt::Key_Down); }, [](double b, double a) { return a > b; }},
        {"Up scrolls back", [&] { QTest::keyClick(overlay, Qt::Key_Up); }, [](double, double a) { return a == 0; }},
        {"PageDown scrolls further than a line",
         [&] { QTest::keyClick(overlay, Qt::Key_PageDown); }, [](double b, double a) { return a - b > 20; }},
        {"the wheel scrolls down to the end and no further",
         [&] { for (int i = 0; i < 40; ++i) wheel(-120); }, [&](double, double a) { return a == max; }},
        {"PageUp scrolls up", [&] { QTest::keyClick(overlay, Qt::Key_PageUp); }, [](double b, double a) { return a < b; }},
        {"a drag upwards scrolls down without going on",
         [&] {
             // Press and release are 30 pixels apart, so this must count as a drag. Taken for a
             // tap, it would go on to the next beat, which the check after each step would catch.
             QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, mid);
             QTest::mouseMove(overlay, mid - QPoint(0, 30));
             QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, mid - QPoint(0, 30));
         },
         [&](double b, double a) { return a > b || a == max; }},
    };
    for (const Step& step : steps) {
        const double before = overlay->textScroll();
        step.act();
        spin(1);
        EXPECT_TRUE(step.expect(before, overlay->textScroll())) << step.what << ": " << before << " -> " << overlay->textScroll();
        EXPECT_EQ(overlay->state().beatIndex(), 0) << step.what;
    }
    QTest::keyClick(overlay, Qt::Key_Space);
    EXPECT_EQ(overlay->state().beatIndex(), 1);
    // The new beat starts at its top, whatever offset the long one was left at.
    EXPECT_EQ(overlay->textScroll(), 0);
    QTest::keyClick(overlay, Qt::Key_Return);  // reveal
    // Return and Enter are separate keys in Qt, the second being the one on the keypad; both must
    // work. The first reveals the last beat and the second closes the talk.
    QTest::keyClick(overlay, Qt::Key_Enter);
    EXPECT_EQ(trace, (std::vector<std::string>{"close"}));
}

// The bag's rows scroll once they are taller than 0.55 of the window, a cap that
// follows the window; a short bag is shown whole, without scrolling.
TEST_F(PanelTest, TheBagsRowsScrollUnderACapOfTheWindowsHeight) {
    struct Case {
        const char* what;
        int items;
        QSize window;
        bool scrolls;
    };
    // The caps are 0.55 × 720 = 396 and 0.55 × 400 = 220 pixels. The third case has fewer rows
    // than the second but must scroll under the lower cap.
    const Case cases[] = {{"two items", 2, {1280, 720}, false},
                          {"a full bag", 11, {1280, 720}, true},
                          {"seven items in a low window", 7, {800, 400}, true}};
    const char* ids[] = {"bag_starter", "stone", "lesser_potion", "focus_draught", "smoke_bomb", "magic_scroll",
                         "big_pack", "bread", "coin", "lantern", "charm"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& inv = controller->session->inventory;
        inv.clear();
        for (int i = 0; i < c.items; ++i) inv.set(ids[i], 1);
        window->resize(c.window);
        // The new size is set before the panel opens, so the panel is laid out for this case's
        // window from the start.
        nav->setGeometry(QRect(QPoint(0, 0), c.window));
        spin();
        InventoryPanel* panel = open(InventoryPanelMode::all);
        ASSERT_NE(panel, nullptr);
        auto* rows = findNamed<QScrollArea>(panel, "inventory-rows");
        ASSERT_NE(rows, nullptr);
        EXPECT_LE(rows->height(), static_cast<int>(c.window.height() * 0.55) + 1);
        // A scroll bar whose maximum is 0 has nowhere to go, which is how a bag shown whole is
        // told from one that scrolls.
        EXPECT_EQ(rows->verticalScrollBar()->maximum() > 0, c.scrolls);
        // Every row can be brought into sight; the last one is reached by scrolling to the end.
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        spin();
        const auto entries = inventoryEntries(controller->session.get(), InventoryPanelMode::all);
        auto* last = findNamed<QWidget>(panel, ("inventory-item-" + entries.back().id).c_str());
        ASSERT_NE(last, nullptr);
        const QRect seen(last->mapTo(rows->viewport(), QPoint(0, 0)), last->size());
        // One pixel of slack above and below allows for rounding; the row must otherwise lie
        // wholly inside the visible part.
        EXPECT_TRUE(rows->viewport()->rect().adjusted(0, -1, 0, 1).contains(seen));
        // Still inside the window: the panel around the list is not pushed past its edge.
        const QRect inWindow(rows->mapTo(window.get(), QPoint(0, 0)), rows->size());
        EXPECT_TRUE(window->rect().contains(inWindow));
        // The bag is closed before the next case, which would otherwise open its own on top of
        // this one.
        nav->popRoute(nav->topRoute());
        spin();
    }
}

// Russian dock labels are the longest: the chips share one row while it gives
// every label the room it needs at the text floor, and take two rows (the dock
// growing for them) where it cannot; no chip is cut, none overlaps another.
TEST_F(PanelTest, DockChipsTakeASecondRowWhereOneRowCannotHoldTheirLabels) {
    // The language is shared by the whole process, so it is set back to English at the end for the
    // tests that follow.
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("ru"));
    struct Case {
        int width;
        int rows;
    };
    for (const Case& c : {Case{1280, 1}, Case{600, 2}, Case{480, 2}}) {
        SCOPED_TRACE("dock " + std::to_string(c.width) + " wide");
        auto* dock = new QuickCommandPanel(*controller, {}, page);
        dock->refresh();
        // The size hint gives the height of a single row, whatever the width, and serves as the
        // measure for telling one row from two.
        const int oneRow = dock->sizeHint().height();
        dock->setGeometry(0, 0, c.width, dock->heightForWidth(c.width));
        dock->show();
        spin();
        EXPECT_EQ(dock->height() > oneRow, c.rows == 2);
        std::set<int> rowTops;
        std::vector<QRect> chips;
        // chip returns null past the last one, which ends the loop. Chips with the same y share a
        // row, so the number of distinct values is the number of rows.
        for (int i = 0; dock->chip(i); ++i) {
            GameButton* b = dock->chip(i);
            rowTops.insert(b->y());
            EXPECT_GE(b->width() + 1, b->neededWidth()) << b->label().toStdString();
            EXPECT_TRUE(dock->rect().contains(b->geometry())) << b->label().toStdString();
            // Each chip is compared with those before it, so every pair is checked once.
            for (const QRect& other : chips) EXPECT_FALSE(other.intersects(b->geometry())) << b->label().toStdString();
            chips.push_back(b->geometry());
        }
        EXPECT_EQ(static_cast<int>(rowTops.size()), c.rows);
        std::vector<TextFitEvent> clipped;
        // The observer holds a reference to the local list, so it has to be removed before the
        // list goes out of scope at the end of this pass.
        setTextFitObserver([&](const TextFitEvent& e) {
            if (e.problem == TextFitProblem::Clipped) clipped.push_back(e);
        });
        QImage img(dock->size(), QImage::Format_ARGB32_Premultiplied);
        // Painting into an image makes the chips draw their labels now, which is when the observer
        // hears of a label that was cut.
        dock->render(&img);
        setTextFitObserver(nullptr);
        // front() on an empty list would be undefined, but the message is only evaluated when the
        // check fails, and then the list has an entry.
        EXPECT_TRUE(clipped.empty()) << clipped.front().text.toStdString();
        delete dock;
    }
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

// The screen asks the dock for its height after every command. Chips whose
// labels did not change are not measured again (no text is laid out for the
// answer), while chips that did change are: the Russian labels still take a
// second row at 600 where the English ones share one.
TEST_F(PanelTest, DockMeasuresItsChipsOnlyWhenTheyChange) {
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
    auto* dock = new QuickCommandPanel(*controller, {}, page);
    dock->refresh();
    const int oneRow = dock->sizeHint().height();
    dock->setGeometry(0, 0, 600, dock->heightForWidth(600));
    dock->show();
    spin();
    ASSERT_EQ(dock->heightFor(600, false), oneRow) << "the English chips share one row at 600";
    // Empties the kept layouts so that the count below covers only what is laid out from here on.
    // There is no spin in between, since a repaint could lay out text of its own.
    dropTextLayouts();
    controller->executeCommand("look");
    dock->refresh();
    EXPECT_EQ(dock->heightFor(600, false), oneRow);
    // Asked twice, because the answer must come without measuring each time, not just the first
    // time after a refresh.
    EXPECT_EQ(dock->heightFor(600, false), oneRow);
    EXPECT_EQ(keptTextLayouts(), 0) << "unchanged chips were measured again";
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("ru"));
    controller->executeCommand("look");
    // The refresh gives the chips their new labels, and the dock must notice that its earlier
    // measurements no longer hold.
    dock->refresh();
    EXPECT_GT(dock->heightFor(600, false), oneRow) << "the Russian labels were not measured";
    delete dock;
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

// A screen too short for the second row holds the dock to one: the Russian chips
// keep the width their labels need and the row scrolls, and Tab reaching a chip
// out of view scrolls it in, so every command stays readable and reachable.
TEST_F(PanelTest, DockHeldToOneRowScrollsItsChipsIntoView) {
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("ru"));
    // A widget gets the keyboard focus only in an active window, and the scrolling checked below
    // is set off by that focus.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* dock = new QuickCommandPanel(*controller, {}, page);
    dock->refresh();
    // The second argument asks for the height when held to one row. The two answers must differ at
    // 480, or the test would have nothing to hold back.
    ASSERT_GT(dock->heightFor(480, false), dock->heightFor(480, true)) << "one row holds every label at 480";
    // Set before the geometry, so that heightForWidth already answers for one row.
    dock->setOneRowOnly(true);
    dock->setGeometry(0, 0, 480, dock->heightForWidth(480));
    dock->show();
    spin();
    EXPECT_EQ(dock->height(), dock->sizeHint().height());
    MapHeaderStrip* strip = dock->chipStrip();
    EXPECT_GT(strip->maxOffset(), 0) << "the row does not scroll";
    std::set<int> rowTops;
    for (int i = 0; dock->chip(i); ++i) {
        GameButton* b = dock->chip(i);
        SCOPED_TRACE(b->label().toStdString());
        rowTops.insert(b->y());
        EXPECT_GE(b->width() + 1, b->neededWidth());
        // Focus moves through the chips from first to last, as Tab would, so the strip has to
        // scroll on step by step.
        b->setFocus(Qt::TabFocusReason);
        spin();
        const QRect inRow(b->mapTo(strip, QPoint(0, 0)), b->size());
        EXPECT_TRUE(strip->rect().adjusted(-1, -1, 1, 1).contains(inRow)) << "a focused chip is out of view";
        // The marks lie over the ends of the strip, so a chip can be inside the strip and still be
        // covered. Hidden marks are skipped, as they cover nothing.
        for (const QWidget* mark : {static_cast<QWidget*>(strip->moreBefore()), static_cast<QWidget*>(strip->moreAfter())}) {
            if (mark->isVisible()) {
                EXPECT_FALSE(mark->geometry().intersects(inRow)) << "a mark lies over the focused chip";
            }
        }
    }
    EXPECT_EQ(rowTops.size(), 1u);
    // The loop left the focus on the last chip, so the strip must stand at its end, with a mark at
    // the start only.
    EXPECT_EQ(strip->offset(), strip->maxOffset()) << "the last chip is not scrolled in";
    EXPECT_FALSE(strip->moreAfter()->isVisible()) << "the end is marked as cut";
    EXPECT_TRUE(strip->moreBefore()->isVisible()) << "the cut start is not marked";
    dock->chip(0)->setFocus(Qt::BacktabFocusReason);
    spin();
    EXPECT_EQ(strip->offset(), 0);
    // By mouse: the cut end is marked, and pressing the mark scrolls on until the last chip shows.
    EXPECT_FALSE(strip->moreBefore()->isVisible());
    ASSERT_TRUE(strip->moreAfter()->isVisible()) << "nothing shows that the row scrolls";
    // Ten presses at most, so a mark that never goes away fails the test instead of hanging it.
    // Each press must also move the strip.
    for (int presses = 0; strip->moreAfter()->isVisible() && presses < 10; ++presses) {
        const int before = strip->offset();
        QTest::mouseClick(strip->moreAfter(), Qt::LeftButton, {}, strip->moreAfter()->rect().center());
        spin();
        EXPECT_GT(strip->offset(), before);
    }
    EXPECT_EQ(strip->offset(), strip->maxOffset());
    GameButton* last = nullptr;
    for (int i = 0; dock->chip(i); ++i)
        if (dock->chip(i)->isVisibleTo(dock)) last = dock->chip(i);
    ASSERT_NE(last, nullptr);
    // Checked without the pixel of slack used above: once the mark is gone, the last chip must be
    // wholly inside the strip.
    EXPECT_TRUE(strip->rect().contains(QRect(last->mapTo(strip, QPoint(0, 0)), last->size())))
        << "the last chip is still cut";
    // The mark at the start must lead back again, so that the mouse can reach both ends.
    QTest::mouseClick(strip->moreBefore(), Qt::LeftButton, {}, strip->moreBefore()->rect().center());
    spin();
    EXPECT_LT(strip->offset(), strip->maxOffset());
    delete dock;
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

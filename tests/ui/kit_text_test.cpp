// How drawn text breaks, how far it may shrink, and what is reported when it
// still does not fit; names, shadows and decorations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "qt_app.h"
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"

using namespace vorn;

namespace {

TextStyle plain(double size) {
    TextStyle s;
    s.size = size;
    return s;
}

double widthOf(const QString& text, const TextStyle& style) { return measureText(text, style, 0).size.width(); }

// Collects what drawText reports while it lives.
struct FitEvents {
    std::vector<TextFitEvent> events;
    FitEvents() {
        setTextFitObserver([this](const TextFitEvent& e) { events.push_back(e); });
    }
    ~FitEvents() { setTextFitObserver(nullptr); }
    bool has(TextFitProblem p) const {
        for (const auto& e : events)
            if (e.problem == p) return true;
        return false;
    }
};

QImage canvas(int w = 400, int h = 120) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace

TEST(TextLines, BreakBetweenWordsOnlyAndNeverLeaveALoneWordOrCharacter) {
    const struct {
        const char* text;
        const char* fitsOnALine;  // the line is just wide enough for this
        std::vector<QString> lines;
    } cases[] = {
        // Greedy filling would leave the last character or word alone; the line
        // above hands its last word down.
        {"タイトル画面", "タイトル画", {"タイトル", "画面"}},
        {"初级药水", "初级药", {"初级", "药水"}},
        {"硬皮面包", "硬皮面", {"硬皮", "面包"}},
        {"reclaim what was lost.", "reclaim what was", {"reclaim what", "was lost."}},
        // Nor the tail of a hiragana word: it goes down with its phrase, or, with no
        // phrase edge near, with enough of the line above to be no fragment.
        {"終わらせられるのは、あなただけだ。", "終わらせられるのは、あなただ",
         {"終わらせられるのは、", "あなただけだ。"}},
        {"これはとてもながいひらがなのぶんです。", "これはとてもながいひらがなのぶん",
         {"これはとてもながいひらがな", "のぶんです。"}},
        // A word wider than the line stays whole, katakana runs included.
        {"Habilidade", "Habili", {"Habilidade"}},
        {"Impostazioni", "Impost", {"Impostazioni"}},
        {"タイトル", "タイト", {"タイトル"}},
        // Closing punctuation never starts a line.
        {"你好。", "你好", {"你", "好。"}},
        // Room enough: one line.
        {"Gegenstand", "Gegenstand", {"Gegenstand"}},
    };
    const TextStyle s = plain(16);
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const double width = widthOf(QString::fromUtf8(c.fitsOnALine), s) + 0.5;
        EXPECT_EQ(wrapText(text, s, width), QStringList(c.lines.begin(), c.lines.end())) << c.text;
        const auto laid = measureText(text, s, width);
        EXPECT_EQ(laid.wordTooWide, c.lines.size() == 1 && widthOf(text, s) > width) << c.text;
    }
}

// What the breaking cannot mend is reported, a lone last word and a lone kana
// fragment alike; what it mends is not.
TEST(TextFit, ALoneLastWordOrKanaFragmentThatCannotBeKeptCompanyIsReported) {
    const struct {
        const char* text;
        const char* widthOf;  // the line is just wide enough for this
        bool orphan;
    } cases[] = {
        {"a b Wanderer", "Wanderer", true},        // "b Wanderer" is too wide to go down together
        {"あなただけだ。", "あなただ", true},      // one phrase: nothing above to go down with
        {"終わらせられるのは、あなただけだ。", "終わらせられるのは、あなただ", false},
        {"reclaim what was lost.", "reclaim what was", false},
    };
    QImage img = canvas(800, 200);
    QPainter p(&img);
    const TextStyle s = plain(16);
    for (const auto& c : cases) {
        FitEvents fit;
        const double width = widthOf(QString::fromUtf8(c.widthOf), s) + 0.5;
        drawText(p, QRectF(0, 0, width, 200), QString::fromUtf8(c.text), s);
        EXPECT_EQ(fit.has(TextFitProblem::Orphan), c.orphan) << c.text;
    }
}

// Japanese has no spaces and the Unicode word rules make every kanji and kana a
// word, so a name broke inside its words ("堅焼|きパン" on an item button). A
// name's lines end between its words: before a katakana word, after の.
TEST(TextNames, AJapaneseNameBreaksOnlyBetweenItsWords) {
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("ja"));
    struct English {
        ~English() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US")); }
    } restore;
    const struct {
        const char* text;
        const char* fitsOnALine;  // the line is just wide enough for this
        std::vector<QString> lines;
    } cases[] = {
        {"堅焼きパン", "堅焼きパ", {"堅焼き", "パン"}},    // kanji and their okurigana stay together
        {"光るキノコ", "光るキノ", {"光る", "キノコ"}},
        {"蜂蜜ケーキ", "蜂蜜ケー", {"蜂蜜", "ケーキ"}},    // and a kanji compound
        {"🍞 堅焼きパン", "🍞 堅焼きパ", {"🍞", "堅焼きパン"}},  // the lone last word still takes company
        {"自販機のびっくり菓子", "自販機のびっく", {"自販機の", "びっくり菓子"}},
        {"霜のお守り", "霜のお", {"霜の", "お守り"}},
        {"ゴブリンの王グルブナク", "ゴブリンの王グ", {"ゴブリンの", "王グルブナク"}},
        {"解毒薬", "解毒", {"解毒薬"}},  // one word, wider than the line: whole, to be shrunk
    };
    TextStyle s = plain(16);
    s.name = true;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const double width = widthOf(QString::fromUtf8(c.fitsOnALine), s) + 0.5;
        EXPECT_EQ(wrapText(text, s, width), QStringList(c.lines.begin(), c.lines.end())) << c.text;
        EXPECT_EQ(measureText(text, s, width).wordTooWide, c.lines.size() == 1) << c.text;
    }
    // Prose is set as Japanese is, a line ending between any two characters.
    s.name = false;
    EXPECT_EQ(wrapText(QString::fromUtf8("解毒薬"), s, widthOf(QString::fromUtf8("解毒"), s) + 0.5),
              QStringList({QString::fromUtf8("解"), QString::fromUtf8("毒薬")}));
}

// Chinese breaks between any two characters, so a name whose words a space sets
// apart broke inside one ("Site 口|粮包"). In Chinese and Japanese such a name
// breaks at its space; a part too wide for any line breaks inside only then, and
// says it did not fit whole so that a label shrinks or widens first.
TEST(TextNames, AChineseOrJapaneseNameWithASpaceBreaksThere) {
    struct English {
        ~English() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US")); }
    } restore;
    const struct {
        const char* lang;
        const char* text;
        const char* fitsOnALine;  // the line is just wide enough for this
        std::vector<QString> lines;
        bool wholeParts;
    } cases[] = {
        {"zh_Hans", "Site 口粮包", "Site 口粮", {"Site", "口粮包"}, true},
        {"zh_Hant", "Site 口糧包", "Site 口糧", {"Site", "口糧包"}, true},
        {"zh_Hans", "Site 手电筒", "Site 手", {"Site", "手电筒"}, true},
        {"zh_Hans", "初级 治疗药水", "初级 治疗", {"初级", "治疗药水"}, true},
        // Japanese would break before the katakana word.
        {"ja", "Site 光るキノコ", "Site 光るキ", {"Site", "光るキノコ"}, true},
        // A part wider than the line breaks by the language's own rule, as the last resort.
        {"zh_Hans", "Site 口粮包", "口粮", {"Site", "口", "粮包"}, false},
        // Without a space, the language's rule alone.
        {"zh_Hans", "初级药水", "初级药", {"初级", "药水"}, true},
    };
    TextStyle s = plain(16);
    s.name = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.text);
        AppLocalizations::setCurrent(AppLocalizations::forLanguageTag(c.lang));
        const QString text = QString::fromUtf8(c.text);
        const double width = widthOf(QString::fromUtf8(c.fitsOnALine), s) + 0.5;
        EXPECT_EQ(wrapText(text, s, width), QStringList(c.lines.begin(), c.lines.end()));
        EXPECT_EQ(measureText(text, s, width).wordTooWide, !c.wholeParts);
    }
}

// A balanced text (the title's tagline) takes the lines filling would, evened out
// and ending at a clause where one is near, never after a word of a letter or
// two; where nothing evens it, its stranded last line is reported.
TEST(TextLines, ABalancedTextHasEvenLinesEndingAtAClause) {
    const struct {
        const char* text;
        const char* fitsOnALine;
        std::vector<QString> lines;
    } cases[] = {
        {"Despiertas sin recuerdos en un bosque cubierto de niebla.", "Despiertas sin recuerdos en un bosque cubierto",
         {"Despiertas sin recuerdos", "en un bosque cubierto de niebla."}},
        {"Explora, recoge, habla y lucha — recupera lo que se perdió.", "Explora, recoge, habla y lucha — recupera lo que",
         {"Explora, recoge, habla y lucha —", "recupera lo que se perdió."}},
        {"You wake in a fog-bound forest with no memory.", "You wake in a fog-bound forest with no",
         {"You wake in a fog-bound", "forest with no memory."}},
        {"你在浓雾弥漫的森林中醒来，失去了所有记忆。", "你在浓雾弥漫的森林中醒来，失去了所",
         {"你在浓雾弥漫的森林中醒来，", "失去了所有记忆。"}},
    };
    TextStyle s = plain(16);
    s.balance = true;
    QImage img = canvas(800, 200);
    QPainter p(&img);
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const double width = widthOf(QString::fromUtf8(c.fitsOnALine), s) + 0.5;
        EXPECT_EQ(wrapText(text, s, width), QStringList(c.lines.begin(), c.lines.end())) << c.text;
        FitEvents fit;
        drawText(p, QRectF(0, 0, width, 200), text, s);
        EXPECT_TRUE(fit.events.empty()) << c.text;
    }
    // Each paragraph is balanced on its own.
    const QString two = QString::fromUtf8("You wake in a fog-bound forest with no memory.\nReclaim what was lost.");
    const double width = widthOf(QString::fromUtf8("You wake in a fog-bound forest with no"), s) + 0.5;
    EXPECT_EQ(wrapText(two, s, width), QStringList({QString::fromUtf8("You wake in a fog-bound"),
                                                    QString::fromUtf8("forest with no memory."),
                                                    QString::fromUtf8("Reclaim what was lost.")}));

    const QString stuck = QStringLiteral("Donaudampfschifffahrt ab");
    const double narrow = widthOf(QStringLiteral("Donaudampfschifffahrt"), s) + 0.5;
    {
        FitEvents fit;
        drawText(p, QRectF(0, 0, narrow, 200), stuck, s);
        EXPECT_TRUE(fit.has(TextFitProblem::ShortLastLine));
    }
    {
        // Unbalanced text ends where it ends.
        FitEvents fit;
        s.balance = false;
        drawText(p, QRectF(0, 0, narrow, 200), stuck, s);
        EXPECT_FALSE(fit.has(TextFitProblem::ShortLastLine));
    }
}

TEST(TextFloor, ScaledTextWrapsBeforeItGoesUnderItsFloorAndWhatStillDoesNotFitIsReported) {
    QImage img = canvas();
    QPainter p(&img);
    const TextStyle s = plain(20);
    const QString text = QStringLiteral("Titelbildschirm zurück");
    const double full = widthOf(text, s);
    {
        // Half the width with room for two lines: wrapped, at or above the floor.
        FitEvents fit;
        drawText(p, QRectF(0, 0, full * 0.5, 2 * 1.2 * 20 + 2), text, s, true);
        EXPECT_TRUE(fit.events.empty());
    }
    {
        // One short line and 40 % of the width: drawn at the floor, and reported clipped.
        FitEvents fit;
        drawText(p, QRectF(0, 0, full * 0.4, 14), text, s, true);
        EXPECT_TRUE(fit.has(TextFitProblem::Clipped));
        EXPECT_FALSE(fit.has(TextFitProblem::BelowFloor));
    }
    {
        // A caller that already picked a size under the floor of the size the text is made for.
        FitEvents fit;
        TextStyle small = plain(8);
        small.nominalSize = 16;
        drawText(p, QRectF(0, 0, 300, 40), text, small);
        EXPECT_TRUE(fit.has(TextFitProblem::BelowFloor));
    }
}

TEST(TextNames, ANameTakesTheLinesItNeedsAndIsNeverCutWithAnEllipsis) {
    TextStyle s = plain(14);
    s.maxLines = 1;
    const QString name = QStringLiteral("Chauve-souris des cavernes");
    const double width = widthOf(QStringLiteral("Chauve-souris des"), s) + 1;
    const auto cut = measureText(name, s, width);
    EXPECT_TRUE(cut.elided);
    EXPECT_EQ(cut.lines, 1);
    s.name = true;
    const auto whole = measureText(name, s, width);
    EXPECT_FALSE(whole.elided);
    EXPECT_EQ(whole.lines, 2);

    QImage img = canvas();
    QPainter p(&img);
    FitEvents fit;
    drawText(p, QRectF(0, 0, width, 14 * 1.2), name, s);
    EXPECT_FALSE(fit.has(TextFitProblem::Ellipsis));
    EXPECT_TRUE(fit.has(TextFitProblem::Clipped));  // the box is one line high
    s.name = false;
    drawText(p, QRectF(0, 0, width, 14 * 1.2), name, s);
    ASSERT_TRUE(fit.has(TextFitProblem::Ellipsis));
    EXPECT_FALSE(fit.events.back().name);
}

TEST(GameButtonFit, ALabelThatDoesNotFitAtItsFloorAsksForTheWidthItNeeds) {
    GameButton b(QStringLiteral("Titelbildschirm"), std::nullopt, [] {});
    b.setButtonHeight(40);
    b.resize(60, 40);
    const auto m = GameButtonMetrics::forHeight(40, false);
    EXPECT_FALSE(b.currentSizes().fitted);
    EXPECT_GE(b.currentSizes().labelSize, m.labelFloor());
    EXPECT_GE(m.labelFloor(), kTextFloor * m.maxLabel);

    const double need = b.neededWidth();
    EXPECT_GT(need, 60);
    EXPECT_GE(b.minimumSizeHint().width(), static_cast<int>(std::floor(need)));
    b.resize(static_cast<int>(std::ceil(need)), 40);
    EXPECT_TRUE(b.currentSizes().fitted);
    EXPECT_GE(b.currentSizes().labelSize, m.labelFloor());
    b.resize(static_cast<int>(std::ceil(need)) - 3, 40);
    EXPECT_FALSE(b.currentSizes().fitted) << "neededWidth is the narrowest fit";

    // Too narrow, it is drawn at the floor, never below, and says so.
    b.resize(60, 40);
    FitEvents fit;
    QImage img = canvas(60, 40);
    b.render(&img);
    EXPECT_FALSE(fit.has(TextFitProblem::BelowFloor));
    EXPECT_TRUE(fit.has(TextFitProblem::Clipped));
}

// A one-line label of several words can always "fit" by ending in "…"; the width it
// asks for is the one that shows it whole (the game-over page's long Russian button).
TEST(GameButtonFit, AOneLineLabelAsksForTheWidthThatShowsItWhole) {
    GameButton b(QString::fromUtf8("Очнуться в последнем месте"), std::nullopt, [] {});
    b.setSingleLineLabel(true);
    b.setNarrowLabelRange(true);
    b.setButtonHeight(50);
    const double need = b.neededWidth();
    b.resize(static_cast<int>(std::ceil(need)), 50);
    EXPECT_TRUE(b.currentSizes().fitted);
    EXPECT_TRUE(b.currentSizes().whole);
    b.resize(static_cast<int>(std::ceil(need)) - 3, 50);
    EXPECT_FALSE(b.currentSizes().fitted && b.currentSizes().whole) << "neededWidth is the narrowest whole fit";

    FitEvents fit;
    b.resize(static_cast<int>(std::ceil(need)), 50);
    QImage img = canvas(b.width(), 50);
    b.render(&img);
    EXPECT_FALSE(fit.has(TextFitProblem::Ellipsis));
}

// A row of buttons whose labels need different room: every label drawn at the
// size of the one that needs the most shrinking, each still whole; a button of
// another row keeps its own size; and a label changed later re-evens its row.
TEST(GameButtonRow, ButtonsOfOneRowDrawTheirLabelsAtTheSmallestSizeThatFitsThemAll) {
    QWidget parent;
    parent.resize(700, 200);
    const QString labels[] = {QStringLiteral("Ja"), QStringLiteral("Am letzten Ort erwachen"),
                              QStringLiteral("Titelbildschirm")};
    std::vector<GameButton*> row;
    for (int i = 0; i < 3; ++i) {
        auto* b = new GameButton(labels[i], QStringLiteral("go"), [] {}, &parent);
        b->setSingleLineLabel(true);
        b->setButtonHeight(44);
        row.push_back(b);
    }
    // The long label gets the narrowest width that shows it whole, the others room to spare.
    int x = 10;
    for (GameButton* b : row) {
        const int w = b == row[1] ? static_cast<int>(std::ceil(b->neededWidth())) : 190;
        b->setGeometry(x, 10, w, 44);
        x += w + 10;
    }
    auto* alone = new GameButton(QStringLiteral("Ja"), std::nullopt, [] {}, &parent);
    alone->setButtonHeight(44);
    alone->setGeometry(300, 120, 190, 44);
    parent.show();
    vorn::testing::spin(4);

    const auto expectEven = [&](const char* when) {
        SCOPED_TRACE(when);
        double least = 1e9;
        for (GameButton* b : row) least = std::min(least, b->ownLabelSize());
        EXPECT_LT(least, row[0]->ownLabelSize()) << "the fixture's labels should need different sizes";
        for (GameButton* b : row) {
            EXPECT_NEAR(b->drawnLabelSize(), least, 0.01) << b->label().toStdString();
            EXPECT_TRUE(b->currentSizes().fitted && b->currentSizes().whole) << b->label().toStdString();
        }
        EXPECT_NEAR(alone->drawnLabelSize(), alone->ownLabelSize(), 0.01) << "a button of another row is held";
        EXPECT_GT(alone->drawnLabelSize(), least);
    };
    expectEven("laid out");
    row[1]->setLabel(QStringLiteral("Weiter"));
    row[2]->setLabel(QStringLiteral("Продолжить исследование"));
    row[2]->resize(static_cast<int>(std::ceil(row[2]->neededWidth())), 44);
    vorn::testing::spin(4);
    expectEven("relabelled");
    // The longest label leaves the row: the others grow back to their own size.
    row[2]->hide();
    vorn::testing::spin(4);
    EXPECT_NEAR(row[0]->drawnLabelSize(), std::min(row[0]->ownLabelSize(), row[1]->ownLabelSize()), 0.01);
}

// The fit report's rule: which drawn labels count as one row, and when their sizes differ.
TEST(GameButtonRow, UnevenRowsAreButtonsOfOneParentAndHeightSideBySideOrStacked) {
    QWidget a, b;
    const auto at = [](const QWidget* parent, QRect r, double size) {
        return ButtonLabelEvent{parent, r, QStringLiteral("x%1").arg(r.x() * 1000 + r.y()), size};
    };
    const struct {
        const char* what;
        std::vector<ButtonLabelEvent> drawn;
        std::size_t uneven;
    } cases[] = {
        {"side by side, sizes differ", {at(&a, {0, 0, 80, 40}, 14), at(&a, {90, 0, 120, 40}, 12)}, 1},
        {"stacked in one column", {at(&a, {0, 0, 80, 40}, 14), at(&a, {0, 50, 80, 40}, 12)}, 1},
        {"one size", {at(&a, {0, 0, 80, 40}, 12), at(&a, {90, 0, 120, 40}, 12.1)}, 0},
        {"different heights", {at(&a, {0, 0, 80, 40}, 14), at(&a, {90, 0, 80, 30}, 12)}, 0},
        {"different parents", {at(&a, {0, 0, 80, 40}, 14), at(&b, {90, 0, 80, 40}, 12)}, 0},
        {"neither a row nor a column", {at(&a, {0, 0, 80, 40}, 14), at(&a, {90, 50, 80, 40}, 12)}, 0},
        // A chain: the third button joins the first's row through the second's column.
        {"joined through a column",
         {at(&a, {0, 0, 80, 40}, 14), at(&a, {90, 0, 80, 40}, 14), at(&a, {90, 50, 80, 40}, 11)}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(unevenLabelRows(c.drawn).size(), c.uneven) << c.what;
    // A button painted again counts by its last paint.
    auto repainted = cases[0].drawn;
    repainted.push_back(at(&a, {0, 0, 80, 40}, 12));
    EXPECT_TRUE(unevenLabelRows(repainted).empty());
}

TEST(TextShadow, ABlurredShadowSpreadsPastTheHardOneAndIsFainter) {
    const auto shadowOnly = [](double blur) {
        QImage img = canvas(160, 60);
        QPainter p(&img);
        TextStyle s = plain(28);
        s.color = Qt::transparent;
        s.shadowColor = QColor(0, 0, 0, 200);
        s.shadowOffset = {0, 2};
        s.shadowBlur = blur;
        drawText(p, QRectF(10, 10, 140, 40), QStringLiteral("Mm"), s);
        p.end();
        int inked = 0, darkest = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                inked += a > 0;
                darkest = std::max(darkest, a);
            }
        return std::pair{inked, darkest};
    };
    const auto [hardInk, hardDark] = shadowOnly(0);
    const auto [softInk, softDark] = shadowOnly(3);
    EXPECT_GT(hardInk, 0);
    EXPECT_GT(softInk, hardInk * 1.2);
    EXPECT_LT(softDark, hardDark);
}

TEST(TextDecoration, RulesDrawInTheDecorationColourUnderAndThroughTheText) {
    const auto redRows = [](int decoration, std::optional<QColor> colour) {
        QImage img = canvas(200, 60);
        QPainter p(&img);
        TextStyle s = plain(30);
        s.color = Qt::white;
        s.decoration = decoration;
        s.decorationColor = colour;
        drawText(p, QRectF(0, 0, 200, 60), QStringLiteral("xox"), s);
        p.end();
        std::vector<int> rows;
        for (int y = 0; y < img.height(); ++y) {
            int red = 0;
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                red += qRed(c) > 120 && qGreen(c) < 80 && qAlpha(c) > 120;
            }
            if (red > 20) rows.push_back(y);
        }
        return rows;
    };
    EXPECT_TRUE(redRows(TextStyle::NoDecoration, QColor(Qt::red)).empty());
    EXPECT_TRUE(redRows(TextStyle::Underline, std::nullopt).empty()) << "without a colour the rule takes the fill";
    const auto under = redRows(TextStyle::Underline, QColor(Qt::red));
    const auto through = redRows(TextStyle::LineThrough, QColor(Qt::red));
    ASSERT_FALSE(under.empty());
    ASSERT_FALSE(through.empty());
    EXPECT_GT(under.front(), through.back());
}

// The sushi book and its popups in a headless scene, and the content tables behind them.
#include <gtest/gtest.h>

#include "board/gui_manager.h"
#include "board/tokyo_manager.h"
#include "content/text_sheets.h"
#include "platform/core/log.h"
#include "tests/fixtures/pet_fixture.h"

namespace bp::testing {
namespace {

using Book = PetFixture;

std::vector<bool> reached(std::initializer_list<int> pieces) {
    std::vector<bool> flags(rules::kSushiCount, false);
    for (int piece : pieces) flags[static_cast<std::size_t>(piece)] = true;
    return flags;
}

const ui::Node& entryChara(const ui::NodePtr& entry) { return *entry->find("chara"); }

TEST_F(Book, AFreshInstallShowsFortyEightSilhouettesAndTapsDoNothing) {
    openTitle();
    auto& book = scene().sushiBook();
    book.BookOpen();
    run(0.3f);
    ASSERT_EQ(book.nodeList.size(), 48u);
    for (const auto& entry : book.nodeList) EXPECT_EQ(entryChara(entry).imageVisual->color, (ui::Color{0, 0, 0, 1}));
    EXPECT_TRUE(text(book.menuText).ends_with("(0/48)"));
    EXPECT_EQ(text(book.menuText), shell().LocaliseOther(0) + "(0/48)");
    tap(*book.nodeList[7]);
    EXPECT_FALSE(context().popups.anyShown());
}

TEST_F(Book, AReachedPieceIsInColourAndItsPopupTakesTheColoursOfTheKindBelow) {
    save(*store, keys::getNigiri_, reached({7}));
    openTitle();
    auto& book = scene().sushiBook();
    book.BookOpen();
    run(0.3f);
    EXPECT_EQ(text(book.menuText), shell().LocaliseOther(0) + "(1/48)");
    EXPECT_EQ(entryChara(book.nodeList[7]).imageVisual->color, (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(book.nodeList[7]->img().color, sushi.temaColor[1]);
    tap(*book.nodeList[7]);
    ASSERT_EQ(popupName(), "pop");
    EXPECT_EQ(popup()->pictures[0]->img().picture, "pieces/piece_1_1");
    EXPECT_EQ(popup()->pictures[1]->img().color, sushi.temaColor[0]);
    EXPECT_EQ(popup()->pictures[2]->img().color, sushi.subColor[0]);
    EXPECT_EQ(text(popup()->labels[2]), "Lv." + std::to_string(sushi.level[7]));
}

struct LanguageCase {
    const char* name;
    int language;
};

class SushiPopup : public PetFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(SushiPopup, ShowsTheRowOfThePlayersLanguageInItsFont) {
    save(*store, keys::LANGUAGE, GetParam().language);
    save(*store, keys::getNigiri_, reached({40}));
    openTitle();
    shell().popupManager.Pop(40);
    ASSERT_EQ(popupName(), "pop");
    const auto& labels = popup()->labels;
    const std::string name = tables.nigiriData.text(40, content::ContentTables::kNigiriName, GetParam().language);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(text(labels[0]), name);
    EXPECT_EQ(text(labels[1]), tables.nigiriData.text(40, content::ContentTables::kNigiriInfo, GetParam().language));
    EXPECT_EQ(labels[0]->txt().font, fontFace(GetParam().language));
    EXPECT_EQ(labels[1]->txt().font, fontFace(GetParam().language));
    EXPECT_EQ(labels[2]->txt().font, "jp");  // the popup's own font
    // Kind 6's colours for a piece of kind 6.
    EXPECT_EQ(popup()->pictures[1]->img().color, sushi.temaColor[5]);
}

INSTANTIATE_TEST_SUITE_P(Cases, SushiPopup,
                         ::testing::Values(LanguageCase{"Japanese", 0}, LanguageCase{"English", 1},
                                           LanguageCase{"SimplifiedChinese", 2}, LanguageCase{"TraditionalChinese", 3},
                                           LanguageCase{"Korean", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Book, ClosingRemovesEveryEntryAndASecondOpeningWithoutClosingListsTwice) {
    openTitle();
    auto& book = scene().sushiBook();
    book.BookOpen();
    book.BookOpen();
    EXPECT_EQ(book.nodeSpace->children().size(), 96u);
    book.close();
    EXPECT_TRUE(book.nodeList.empty());
    EXPECT_TRUE(book.nodeSpace->children().empty());
}

TEST_F(Book, OpensFromTheStartPageAndThePetRoom) {
    openTitle();
    run(0.3f);
    tap(*scene().titleMenu().page(0).find("startBook"));
    EXPECT_TRUE(scene().sushiBook().shown());
    scene().sushiBook().close();
    run(0.3f);
    enterPetRoom();
    room().bobblepipName->hide(true);
    tap(*scene().titleMenu().page(1).find("bookButton"));
    EXPECT_TRUE(scene().sushiBook().shown());
}

TEST_F(Book, ATapOnAReachedEntryOfTheNewSushiStripOpensThePopup) {
    save(*store, keys::getNigiri_, reached({0}));
    startGame();
    run(1.0f);
    const auto& strip = shell().gUIManager->newSushiNodeList;
    ASSERT_FALSE(strip.empty());
    tap(*strip[0].root);
    EXPECT_EQ(popupName(), "pop");
    EXPECT_EQ(popup()->pictures[0]->img().picture, "pieces/piece_0_0");
}

TEST(TextSheets, AMissingRowAnEmptyCellOrALanguageBeyondTheSheetsGiveEmptyTextAndOneError) {
    std::string error;
    const auto sheets = content::TextSheets::parse("id\tfield\tja\ten\tzh-Hans\tzh-Hant\tko\n"
                                          "0\tname\tあ\tA\t甲\t甲\t가\n"
                                          "2\tname\tう\t\t丙\t丙\t다\n",
                                          "t.tsv", {"name"}, 48, error);
    ASSERT_TRUE(sheets) << error;
    std::vector<std::string> errors;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    EXPECT_EQ(sheets->text(0, 0, 1), "A");
    EXPECT_EQ(sheets->text(2, 0, 1), "");
    EXPECT_EQ(sheets->text(1, 0, 0), "");
    EXPECT_EQ(sheets->text(0, 0, 7), "");
    EXPECT_EQ(sheets->text(47, 0, 0), "");
    EXPECT_EQ(sheets->text(0, 0, 7), "");  // reported once
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(sheets->rowCount(), 3);
}

struct FaultCase {
    const char* name;
    const char* table;
    const char* message;
};

class TextSheetFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TextSheetFault, IsRefusedNamingTheFileAndLine) {
    std::string error;
    const std::string header = "id\tfield\tja\ten\tzh-Hans\tzh-Hant\tko\n";
    const std::string table = GetParam().table;
    EXPECT_FALSE(content::TextSheets::parse(table.starts_with("id") ? table : header + table, "t.tsv", {"name", "info"}, 48, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSheetFault,
    ::testing::Values(FaultCase{"AnIdBeyondTheRows", "48\tname\ta\tb\tc\td\te\n", "t.tsv:2: id must be 0..47"},
                      FaultCase{"AnUnknownField", "1\ttitle\ta\tb\tc\td\te\n", "t.tsv:2: unknown field"},
                      FaultCase{"ADoubledRow", "1\tname\ta\tb\tc\td\te\n1\tname\ta\tb\tc\td\te\n", "t.tsv:3: id 1"},
                      FaultCase{"AMissingLanguage", "id\tfield\tja\ten\n", "missing the language column \"zh-Hans\""},
                      FaultCase{"ACellTooFew", "1\tname\ta\tb\tc\td\n", "t.tsv:2: expected 7"},
                      FaultCase{"InvalidUtf8", "1\tname\t\xff\tb\tc\td\te\n", "not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShippedTables, HoldEverySushiSkinAndBackgroundInEveryLanguage) {
    std::string error;
    const auto tables = content::loadContentTables(BOBBLEPIP_CONTENT_DIR, error);
    ASSERT_TRUE(tables) << error;
    EXPECT_EQ(tables->nigiriData.rowCount(), rules::kSushiCount);
    EXPECT_EQ(tables->skinCount(), 20);
    EXPECT_EQ(tables->backgroundCount(), 12);
    std::vector<std::string> errors;
    ScopedLogSink sink([&](LogLevel, std::string_view text) { errors.emplace_back(text); });
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int i = 0; i < rules::kSushiCount; ++i) {
            EXPECT_FALSE(tables->nigiriData.text(i, content::ContentTables::kNigiriName, language).empty());
            EXPECT_FALSE(tables->nigiriData.text(i, content::ContentTables::kNigiriInfo, language).empty());
        }
        for (int i = 0; i < tables->skinCount(); ++i) {
            EXPECT_FALSE(tables->kisekaeData.text(i, content::ContentTables::kKisekaeName, language).empty());
            EXPECT_FALSE(tables->kisekaeData.text(i, content::ContentTables::kKisekaeInfo, language).empty());
        }
        for (int i = 0; i < tables->backgroundCount(); ++i)
            EXPECT_FALSE(tables->bgData.text(i, content::ContentTables::kBgName, language).empty());
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace bp::testing

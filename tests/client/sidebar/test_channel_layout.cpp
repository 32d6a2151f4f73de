/*
 * Checks the sidebar's ordering rules without a window or a service. Fixture helpers build
 * category and channel records with gaps in their positions, and describe renders any pair of
 * lists as "a K(k1 k2)" text, which each table row is compared against. Drag moves go through
 * computeChannelLayout, which returns renumbered lists or nothing when it refuses the move;
 * keyboard moves first ask neighbourSlot for a slot and then take that same path. After every
 * accepted move, consecutive checks that each level was renumbered 0, 1, 2, ...
 */
#include "client/api/json_read.h"
#include "client/sidebar/channel_layout.h"
#include "client/sidebar/menu_placement.h"
#include "layout_text.h"

#include <QTest>

using namespace mirvane;

namespace {

QJsonObject category(const QString &id, double position)
{
    return {{"id", id}, {"name", id}, {"position", position}};
}

QJsonObject channel(const QString &id, double position, const QString &categoryId = {})
{
    QJsonObject record{{"id", id}, {"name", id}, {"type", "text"}, {"position", position}};
    // An empty category id is stored as JSON null, the form a top-level channel takes, rather than
    // as an empty string.
    record.insert("categoryId", categoryId.isEmpty() ? QJsonValue() : QJsonValue(categoryId));
    return record;
}

// Top level "a | K(k1 k2) | b | L(l1)", with gaps in the positions as the service may send.
RecordList fixtureCategories() { return {category("K", 10), category("L", 30)}; }
RecordList fixtureChannels()
{
    // Listed out of order on purpose. Sorting by position gives a 0, K 10, b 20, L 30 at the top
    // level and k1 3 before k2 7 inside K. l1 and a may both be 0 because each level is numbered
    // on its own.
    return {channel("b", 20), channel("k2", 7, "K"), channel("a", 0), channel("l1", 0, "L"), channel("k1", 3, "K")};
}

QString describe(const RecordList &categories, const RecordList &channels)
{
    return test::describeLayout(categories, channels);
}

// Every list numbered 0, 1, 2, ... in display order.
bool consecutive(const RecordList &categories, const RecordList &channels)
{
    // Categories and channels share one id space here. A missing position reads as -1, so it can
    // never match an index below.
    QHash<QString, int> positions;
    for (const QJsonObject &r : categories + channels)
        positions.insert(recordId(r), json::integer(r, u"position", -1));
    const QList<LayoutItem> top = topLevelOrder(categories, channels);
    for (int i = 0; i < top.size(); ++i) {
        if (positions.value(top[i].id) != i)
            return false;
        // Each category's channels restart at 0. For example, after moving a to the end the
        // expected numbers are K 0, b 1, L 2, a 3 at the top and k1 0, k2 1 inside K.
        if (top[i].kind == LayoutItem::Kind::Category) {
            const RecordList inside = channelsOfCategory(channels, top[i].id);
            for (int j = 0; j < inside.size(); ++j)
                if (positions.value(recordId(inside[j])) != j)
                    return false;
        }
    }
    return true;
}

LayoutItem::Kind kindOf(const QString &id)
{
    // Test convention: one upper-case letter names a category (K, L), and anything else is asked
    // for as a channel, so the unknown "zz" row tries a channel move.
    return id.size() == 1 && id[0].isUpper() ? LayoutItem::Kind::Category : LayoutItem::Kind::Channel;
}

} // namespace

class TestChannelLayout : public QObject {
    Q_OBJECT
private slots:
    void fixtureReadsInOrder()
    {
        QCOMPARE(describe(fixtureCategories(), fixtureChannels()), QString("a K(k1 k2) b L(l1)"));
    }

    void moves_data()
    {
        // A slot is a category (empty for the top level) and an index counted in the current order
        // with the moved item still in place. Slot i lies before whatever is now at i, so for a at
        // index 0 both slot 0 and slot 1 leave it where it is, while slot 4 lies after L.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("slotCategory");
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("first of four to the last slot") << "a" << "" << 4 << "K(k1 k2) b L(l1) a";
        QTest::newRow("slot just before itself") << "a" << "" << 0 << "a K(k1 k2) b L(l1)";
        QTest::newRow("slot just after itself") << "a" << "" << 1 << "a K(k1 k2) b L(l1)";
        QTest::newRow("middle, slot before itself") << "b" << "" << 2 << "a K(k1 k2) b L(l1)";
        QTest::newRow("middle, slot after itself") << "b" << "" << 3 << "a K(k1 k2) b L(l1)";
        QTest::newRow("last to the first slot") << "L" << "" << 0 << "L(l1) a K(k1 k2) b";
        QTest::newRow("category keeps its channels") << "K" << "" << 4 << "a b L(l1) K(k1 k2)";
        // 99 is clamped to 4, the slot after the last of the four top-level items; -3 below is
        // clamped to 0.
        QTest::newRow("slot past the end is clamped") << "a" << "" << 99 << "K(k1 k2) b L(l1) a";
        QTest::newRow("negative slot is clamped") << "b" << "" << -3 << "b a K(k1 k2) L(l1)";
        QTest::newRow("category into a category is refused") << "K" << "L" << 0 << "";
        // L holds only l1, so index 1 is the slot after it and b ends up last in L.
        QTest::newRow("channel onto a category header goes last") << "b" << "L" << 1 << "a K(k1 k2) L(l1 b)";
        QTest::newRow("top-level channel into a category") << "a" << "K" << 1 << "K(k1 a k2) b L(l1)";
        QTest::newRow("down within its category") << "k1" << "K" << 2 << "a K(k2 k1) b L(l1)";
        QTest::newRow("within its category, slot after itself") << "k1" << "K" << 1 << "a K(k1 k2) b L(l1)";
        QTest::newRow("out of a category to the top") << "k1" << "" << 0 << "k1 a K(k2) b L(l1)";
        // The source category keeps its record even when it is left empty, drawn as L().
        QTest::newRow("between categories") << "l1" << "K" << 0 << "a K(l1 k1 k2) b L()";
        QTest::newRow("unknown item") << "zz" << "" << 0 << "";
        QTest::newRow("unknown category") << "a" << "nope" << 0 << "";
    }
    void moves()
    {
        QFETCH(QString, item);
        QFETCH(QString, slotCategory);
        QFETCH(int, slotIndex);
        QFETCH(QString, expected);
        // The item's kind comes from the id convention above.
        const auto result = computeChannelLayout(fixtureCategories(), fixtureChannels(), {kindOf(item), item},
                                                 {slotCategory, slotIndex});
        if (expected.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(describe(result->categories, result->channels), expected);
        QVERIFY(consecutive(result->categories, result->channels));
        // Top-level channels carry a null category, not a stale one.
        for (const QJsonObject &c : result->channels)
            if (json::text(c, u"categoryId").isEmpty())
                QVERIFY(c.value("categoryId").isNull());
    }

    // Categories and channels with equal positions interleave by id alone, so channel item3 lands
    // between the two categories.
    void equalPositionsGoByCollatedIds()
    {
        // "item2" before "item10": digits compare as numbers; case is ignored.
        const RecordList categories{category("item10", 1), category("Item2", 1)};
        const RecordList channels{channel("item3", 1), channel("x", 0)};
        QCOMPARE(describe(categories, channels), QString("x Item2() item3 item10()"));
        // A new item at 2^53 - 1 sorts last and is renumbered once placed.
        RecordList withNew = channels;
        withNew << channel("new", 9007199254740991.0);
        QCOMPARE(describe(categories, withNew), QString("x Item2() item3 item10() new"));
        // Placing it at top-level slot 1 puts it after x. Renumbering then gives x 0, new 1, Item2
        // 2, item3 3, item10 4, which consecutive confirms.
        const auto placed = computeChannelLayout(categories, withNew, {LayoutItem::Kind::Channel, "new"}, {{}, 1});
        QVERIFY(placed);
        QCOMPARE(describe(placed->categories, placed->channels), QString("x new Item2() item3 item10()"));
        QVERIFY(consecutive(placed->categories, placed->channels));
    }

    void keyboardMoves_data()
    {
        // delta steps one item in the drawn order. A top-level item steps over a whole category
        // together with its channels. A channel at the edge of its category steps out to the top
        // level rather than into a neighbour. Steps past either end give no slot.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected"); // empty: no move
        QTest::newRow("first down") << "a" << 1 << "K(k1 k2) a b L(l1)";
        QTest::newRow("first up") << "a" << -1 << "";
        QTest::newRow("last down") << "L" << 1 << "";
        QTest::newRow("category up") << "L" << -1 << "a K(k1 k2) L(l1) b";
        QTest::newRow("channel down inside") << "k1" << 1 << "a K(k2 k1) b L(l1)";
        QTest::newRow("channel up out of its category") << "k1" << -1 << "a k1 K(k2) b L(l1)";
        QTest::newRow("channel down out of its category") << "k2" << 1 << "a K(k1) k2 b L(l1)";
    }
    void keyboardMoves()
    {
        QFETCH(QString, item);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        const LayoutItem moved{kindOf(item), item};
        // The keyboard path reuses computeChannelLayout, so it shares the drag move's refusals and
        // renumbering.
        const auto slot = neighbourSlot(fixtureCategories(), fixtureChannels(), moved, delta);
        if (expected.isEmpty()) {
            QVERIFY(!slot);
            return;
        }
        QVERIFY(slot);
        const auto result = computeChannelLayout(fixtureCategories(), fixtureChannels(), moved, *slot);
        QVERIFY(result);
        QCOMPARE(describe(result->categories, result->channels), expected);
    }

    void layoutRequestHoldsEverything()
    {
        const auto result = computeChannelLayout(fixtureCategories(), fixtureChannels(),
                                                 {LayoutItem::Kind::Channel, "b"}, {"L", 1});
        QVERIFY(result);
        const serverApi::ChannelLayout layout = channelLayoutOf(*result);
        // The request carries every category and every channel, 2 and 5 here, not only the moved
        // one.
        QCOMPARE(layout.categories.size(), 2);
        QCOMPARE(layout.channels.size(), 5);
        for (const serverApi::ChannelPlacement &p : layout.channels) {
            if (p.id == "b") {
                // value_or turns a missing category into the text null, so a wrong result shows up
                // in the failure message.
                QCOMPARE(p.categoryId.value_or("null"), QString("L"));
                QCOMPARE(p.position, 1);
            }
            if (p.id == "a")
                QVERIFY(!p.categoryId);
        }
    }

    void menuPlacement_data()
    {
        // With a margin of 12, the menu's corner is held within x 12..756 (1000 - 232 - 12) and y
        // 12..368 (700 - 320 - 12), so 990, 690 becomes 756, 368. The submenu stays on the right
        // while x + 232 + 240 + 12 stays within 1000: 516 gives exactly 1000, and 517 gives 1001
        // and flips it left.
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("clamped");
        QTest::addColumn<bool>("submenuLeft");
        // Window 1000 x 700, occupant menu 232 x 320, margin 12, submenu 240.
        QTest::newRow("inside") << QPointF(100, 100) << QPointF(100, 100) << false;
        QTest::newRow("near the top left") << QPointF(3, 5) << QPointF(12, 12) << false;
        QTest::newRow("near the bottom right") << QPointF(990, 690) << QPointF(756, 368) << true;
        QTest::newRow("submenu just fits on the right") << QPointF(516, 10) << QPointF(516, 12) << false;
        QTest::newRow("submenu one pixel too wide") << QPointF(517, 10) << QPointF(517, 12) << true;
    }
    void menuPlacement()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, clamped);
        QFETCH(bool, submenuLeft);
        const QPointF at = clampMenuPosition(pointer, {1000, 700}, {232, 320}, 12);
        QCOMPARE(at, clamped);
        QCOMPARE(submenuOpensLeft(at.x(), 232, 240, 1000, 12), submenuLeft);
    }

    void itemMenuIsLimitedByItsSize()
    {
        // limitMenuPosition uses no margin. 900 + 196 overruns 1000 and becomes 804; 650 + 96
        // overruns 700 and becomes 604. A menu that fits keeps the pointer's position.
        QCOMPARE(limitMenuPosition({900, 650}, {1000, 700}, {196, 96}), QPointF(804, 604));
        QCOMPARE(limitMenuPosition({50, 60}, {1000, 700}, {220, 72}), QPointF(50, 60));
    }
};

QTEST_GUILESS_MAIN(TestChannelLayout)
#include "test_channel_layout.moc"

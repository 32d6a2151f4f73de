// The record list model's updates in place: rows that stay keep their delegates, rows
// that go are removed, rows that move are moved, and a run of new rows arrives as one
// insertion (a list opened afresh is laid out once, not once per row).
#include "client/state/record_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Builds records from space-separated ids, each with name set to the upper-cased id; rows("a b")
// gives a/A and b/B, and an empty string gives no records.
QList<QJsonObject> rows(const QString &ids)
{
    QList<QJsonObject> out;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id.toUpper()}};
    return out;
}

// Joins the ids with single spaces so the result compares directly with the row strings.
QString idsOf(const RecordListModel &model)
{
    QStringList ids;
    for (const QJsonObject &record : model.records())
        ids << record.value(QStringLiteral("id")).toString();
    return ids.join(QLatin1Char(' '));
}

} // namespace

class TestRecordListModel : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the signals expected when updating from before to after. An update that
    // starts empty, ends empty or keeps no id resets once. Otherwise each run of new rows is one
    // insertion and each removed run is one removal. For example, a d to a b c d e inserts the run
    // b c and then e: two insertions. Moves count as neither.
    void updatesInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("insertions");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("resets");
        QTest::newRow("first fill") << "" << "a b c" << 0 << 0 << 1;
        QTest::newRow("nothing kept") << "a b" << "x y" << 0 << 0 << 1;
        QTest::newRow("one kept, many new around it") << "end" << "a b c end d e" << 2 << 0 << 0;
        QTest::newRow("new rows between kept ones") << "a d" << "a b c d e" << 2 << 0 << 0;
        QTest::newRow("removed and added") << "a b c" << "a c x" << 1 << 1 << 0;
        QTest::newRow("moved") << "a b c" << "c a b" << 0 << 0 << 0;
        QTest::newRow("moved and new") << "a b c" << "n c m a" << 2 << 1 << 0;
        QTest::newRow("emptied") << "a b" << "" << 0 << 0 << 1;
    }
    void updatesInPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, insertions);
        QFETCH(int, removals);
        QFETCH(int, resets);
        RecordListModel model;
        model.setRecords(rows(before));
        // Attached after the first fill, the tester checks that every later signal matches the
        // model's contents.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(&model, &RecordListModel::countChanged);

        model.setRecords(rows(after));

        QCOMPARE(idsOf(model), after);
        QCOMPARE(model.records(), rows(after));
        QCOMPARE(inserted.size(), insertions);
        QCOMPARE(removed.size(), removals);
        QCOMPARE(reset.size(), resets);
        // countChanged fires once, and only when the row count differs.
        QCOMPARE(counted.size(), rows(before).size() == rows(after).size() ? 0 : 1);
    }

    // A changed record in a kept row is one data change, not a remove and insert.
    void changedRecordStays()
    {
        RecordListModel model;
        model.setRecords(rows(QStringLiteral("a b")));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Only b's name changes, so row 1 alone should report dataChanged and nothing is inserted.
        QList<QJsonObject> next = rows(QStringLiteral("a b"));
        next[1].insert(QStringLiteral("name"), QStringLiteral("renamed"));
        model.setRecords(next);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(model.records(), next);
    }
};

QTEST_GUILESS_MAIN(TestRecordListModel)
#include "test_record_list_model.moc"

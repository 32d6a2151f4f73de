// The stream source picker: what it lists, choosing, cancelling, a second request
// taking over an open picker.
#include "client/views/screen_source_picker.h"

#include "support/await_task.h"

#include <QTest>

using namespace mirvane;

namespace {

// One screen with a 32x18 thumbnail and one window with a null image, so the listed records cover
// both kinds and both thumbnail cases.
QList<ScreenSourcePicker::Source> twoSources()
{
    QImage thumb(32, 18, QImage::Format_RGB32);
    thumb.fill(Qt::blue);
    return {{{ScreenSource::Kind::Screen, QStringLiteral("DP-1"), QStringLiteral("DP-1")}, thumb},
            {{ScreenSource::Kind::Window, QStringLiteral("77"), QStringLiteral("Editor")}, QImage()}};
}

} // namespace

class TestScreenSourcePicker : public QObject {
    Q_OBJECT
private slots:
    void choosingAndCancelling()
    {
        ScreenSourcePicker picker;
        picker.setLister(&twoSources);
        // The task is kept and awaited later; the picker is already open when `pick` returns.
        auto picking = picker.pick();
        QVERIFY(picker.isOpen());
        const QList<QJsonObject> records = picker.sources()->records();
        QCOMPARE(records.size(), 2);
        // A record's id is the kind and the source id joined by a colon; `choose` takes ids in
        // this form.
        QCOMPARE(records.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("screen:DP-1"));
        QCOMPARE(records.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("screen"));
        QVERIFY(records.at(0).value(QStringLiteral("thumbnail")).toString().startsWith(QStringLiteral("data:image/jpeg;base64,")));
        QCOMPARE(records.at(1).value(QStringLiteral("label")).toString(), QStringLiteral("Editor"));
        // A null image gives an empty thumbnail string, while an image becomes a JPEG data URL.
        QCOMPARE(records.at(1).value(QStringLiteral("thumbnail")).toString(), QString());

        // An id not in the listed records leaves the picker open and the task unfinished.
        picker.choose(QStringLiteral("window:unknown")); // not listed: nothing happens
        QVERIFY(picker.isOpen());
        picker.choose(QStringLiteral("window:77"));
        // The outer optional is the awaited result; the inner one holds the chosen source, or
        // nothing when cancelled.
        const auto chosen = test::awaitTask(std::move(picking));
        QVERIFY(chosen.has_value());
        QVERIFY(chosen->has_value());
        QCOMPARE((*chosen)->kind, ScreenSource::Kind::Window);
        QCOMPARE((*chosen)->id, QStringLiteral("77"));
        QVERIFY(!picker.isOpen());

        auto first = picker.pick();
        // The first task ends with an empty inner result while the picker stays open for the
        // second.
        auto second = picker.pick(); // takes over: the first ends as cancelled
        const auto firstResult = test::awaitTask(std::move(first));
        QVERIFY(firstResult.has_value() && !firstResult->has_value());
        QVERIFY(picker.isOpen());
        // Cancelling ends the open request the same way a takeover does.
        picker.cancel();
        const auto secondResult = test::awaitTask(std::move(second));
        QVERIFY(secondResult.has_value() && !secondResult->has_value());
        QVERIFY(!picker.isOpen());
    }
};

// Needs no GUI application: thumbnails are plain images, and nothing is shown.
QTEST_GUILESS_MAIN(TestScreenSourcePicker)
#include "test_screen_source_picker.moc"

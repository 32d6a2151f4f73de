/*
 * Unit tests for ToastStore. They check that the success, error and info shorthands and add() set
 * each toast's type and glyph, and that ids are unique lowercase alphanumeric strings. They check
 * that remove() drops one matching toast and signals only when something went. They check that
 * toasts expire after a settable lifetime that defaults to four seconds. Toasts are read back as
 * variant maps from toasts().
 */
#include "client/state/toast_store.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {
// Collects one string field from every toast, in the order toasts() returns them, so whole lists
// can be compared in one step.
QStringList field(const ToastStore &store, const char *name)
{
    QStringList out;
    for (const QVariant &toast : store.toasts())
        out << toast.toMap().value(QLatin1String(name)).toString();
    return out;
}
} // namespace

class TestToastStore : public QObject {
    Q_OBJECT
private slots:
    void shorthandsMarkTypeAndGlyph()
    {
        ToastStore store;
        store.success(QStringLiteral("a"));
        store.error(QStringLiteral("b"));
        store.info(QStringLiteral("c"));
        store.add(QStringLiteral("d"));
        // An unknown type ends up as info, the same as add() without a type.
        store.add(QStringLiteral("e"), QStringLiteral("bogus"));
        QCOMPARE(field(store, "message"), (QStringList{"a", "b", "c", "d", "e"}));
        QCOMPARE(field(store, "type"), (QStringList{"success", "error", "info", "info", "info"}));
        QCOMPARE(field(store, "glyph"), (QStringList{"OK", "!", "i", "i", "i"}));
        const QStringList ids = field(store, "id");
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        for (const QString &id : ids)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-z]+$")).match(id).hasMatch(), qPrintable(id));
    }

    void removeTakesOneAtOnce()
    {
        ToastStore store;
        const QString first = store.info(QStringLiteral("a"));
        store.info(QStringLiteral("b"));
        QSignalSpy spy(&store, &ToastStore::toastsChanged);
        store.remove(first);
        // An unknown id leaves the list as it is and must not emit, so the spy counts one signal.
        store.remove(QStringLiteral("unknown"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(field(store, "message"), QStringList{"b"});
    }

    void expiresAfterLifetime()
    {
        ToastStore store;
        store.setLifetimeMs(50);
        store.info(QStringLiteral("a"));
        // With a 50 ms lifetime, a expires at about 50 ms and b, added at about 20 ms, at about 70
        // ms. For a short while only b is left.
        QTest::qWait(20);
        store.info(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(field(store, "message"), QStringList{"b"}, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(store.toasts().isEmpty(), 1000);
    }

    void defaultLifetimeIsFourSeconds()
    {
        ToastStore store;
        store.info(QStringLiteral("a"));
        // 3800 ms is under the four-second default, so the toast must still be there. The retry
        // then allows up to another second for it to go.
        QTest::qWait(3800);
        QCOMPARE(store.toasts().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(store.toasts().isEmpty(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestToastStore)
#include "test_toast_store.moc"

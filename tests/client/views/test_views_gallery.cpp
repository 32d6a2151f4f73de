// Loads the component gallery, opens its menu and then its dialog, and fails on any QML
// warning, so a broken binding in any component shows up here. With MIRVANE_GALLERY_DIR set
// it also saves gallery.png (menu open) and gallery-dialog.png there.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "qml_warnings.h"

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvane_GalleryPlugin)

namespace qmlWarnings = mirvane::test::qmlWarnings;

namespace {
void settleAndSave(QQuickView &view, const QString &name)
{
    QTest::qWait(350); // enter transitions and image decoding settle
    const QImage shot = view.grabWindow();
    QVERIFY(!shot.isNull());
    const QString dir = qEnvironmentVariable("MIRVANE_GALLERY_DIR");
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(name)));
}
} // namespace

class TestViewsGallery : public QObject {
    Q_OBJECT
private slots:
    void loadsWithoutWarnings()
    {
        qmlWarnings::install();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral(":/"));
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl(QStringLiteral("qrc:/Mirvane/Gallery/Gallery.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto *menu = view.rootObject()->findChild<QObject *>(QStringLiteral("galleryMenu"));
        auto *dialog = view.rootObject()->findChild<QObject *>(QStringLiteral("galleryDialog"));
        QVERIFY(menu && dialog);
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        settleAndSave(view, QStringLiteral("gallery.png"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        settleAndSave(view, QStringLiteral("gallery-dialog.png"));

        qmlWarnings::uninstall();
        QVERIFY2(qmlWarnings::collected.isEmpty(), qPrintable(qmlWarnings::collected.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestViewsGallery)
#include "test_views_gallery.moc"

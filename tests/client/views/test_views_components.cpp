// Runs the QML test cases in qml/ against the compiled-in Mirvane.Views module.
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral(":/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(views_components, Setup)

#include "test_views_components.moc"

// The login launch agent: the entry's content, its place in a config folder, atomic
// writes and removal (the desktop host's operations on top: test_desktop_host_services).
#include "host/autostart/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

namespace {
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestXdgAutostart : public QObject {
    Q_OBJECT
private slots:
    void entryRunsTheProgramHidden_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/mirvane/mirvane" << R"(Exec="/opt/mirvane/mirvane" --hidden)";
        QTest::newRow("space") << "/home/a b/mirvane" << R"(Exec="/home/a b/mirvane" --hidden)";
        QTest::newRow("percent") << "/x/100%/m" << R"(Exec="/x/100%%/m" --hidden)";
        QTest::newRow("shell characters") << R"(/x/$HOME/`q`/m)" << R"(Exec="/x/\\$HOME/\\`q\\`/m" --hidden)";
    }
    void entryRunsTheProgramHidden()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QStringList lines = XdgAutostart::entryText(program).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(exec));
    }

    // Enable writes <config>/autostart/<id>.desktop (the folder made on the way), a second
    // enable rewrites it for a moved program, disable removes it and is idempotent.
    void enableAndDisableInAConfigHome()
    {
        QTemporaryDir config;
        const XdgAutostart first(QStringLiteral("com.example.app"), QStringLiteral("/opt/a/mirvane"), config.path());
        const QString path = config.filePath(QStringLiteral("autostart/com.example.app.desktop"));
        QCOMPARE(first.entryPath(), path);
        QCOMPARE(first.isEnabled(), std::optional<bool>(false));

        QVERIFY(first.enable());
        QCOMPARE(first.isEnabled(), std::optional<bool>(true));
        QVERIFY(read(path).contains(QStringLiteral("Exec=\"/opt/a/mirvane\" --hidden\n")));

        const XdgAutostart moved(QStringLiteral("com.example.app"), QStringLiteral("/opt/b/mirvane"), config.path());
        QVERIFY(moved.enable());
        QVERIFY(read(path).contains(QStringLiteral("Exec=\"/opt/b/mirvane\" --hidden\n")));
        // Written through a temporary file and a rename: nothing else is left in the folder.
        QCOMPARE(QDir(config.filePath(QStringLiteral("autostart"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("com.example.app.desktop")});

        QVERIFY(moved.disable());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(moved.isEnabled(), std::optional<bool>(false));
        QVERIFY(moved.disable());
    }

    void unwritableFolderFailsWithoutAnEntry()
    {
        QTemporaryDir config;
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        const XdgAutostart autostart(QStringLiteral("com.example.app"), QStringLiteral("/opt/a/mirvane"), config.path());
        QVERIFY(!autostart.enable());
        QCOMPARE(autostart.isEnabled(), std::optional<bool>(false));
    }
};

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "test_xdg_autostart.moc"

// The text form of a shortcut as the host reads it: X keysyms and the portal's triggers.
#include "host/shortcuts/accelerator.h"

#include <QTest>
#include <X11/keysym.h>

using namespace mirvane::host;

// Checks Accelerator::parse from a table: the text, whether it parses, and for valid rows the X
// keysym and the portal trigger string.
class TestAccelerator : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<QString>("trigger");
        // Letters are upper case in the text but map to the lower-case keysym and stay lower case
        // in the trigger, while modifiers come out upper case: Alt+Shift+V gives ALT+SHIFT+v.
        QTest::newRow("default") << "Alt+Shift+V" << true << uint(XK_v) << "ALT+SHIFT+v";
        // CommandOrControl becomes CTRL in the trigger.
        QTest::newRow("control F12") << "CommandOrControl+Shift+F12" << true << uint(XK_F12) << "CTRL+SHIFT+F12";
        QTest::newRow("single letter") << "Q" << true << uint(XK_q) << "q";
        QTest::newRow("digit") << "Alt+7" << true << uint(XK_7) << "ALT+7";
        QTest::newRow("control escape") << "CommandOrControl+Escape" << true << uint(XK_Escape) << "CTRL+Escape";
        // Named keys take their X keysym names in the trigger: PageDown becomes Next, and Enter
        // becomes Return.
        QTest::newRow("page down") << "PageDown" << true << uint(XK_Next) << "Next";
        QTest::newRow("enter") << "Shift+Enter" << true << uint(XK_Return) << "SHIFT+Return";
        QTest::newRow("space") << "CommandOrControl+Space" << true << uint(XK_space) << "CTRL+space";
        QTest::newRow("F24") << "F24" << true << uint(XK_F24) << "F24";
        // F24 parses, but F25 and F0 are refused.
        QTest::newRow("F25") << "F25" << false << 0u << "";
        QTest::newRow("F0") << "F0" << false << 0u << "";
        // Refused too: a lower-case letter, an unknown modifier, modifiers with no key,
        // punctuation and empty text.
        QTest::newRow("lower case letter") << "Alt+v" << false << 0u << "";
        QTest::newRow("unknown modifier") << "Hyper+V" << false << 0u << "";
        QTest::newRow("modifier only") << "Alt+Shift" << false << 0u << "";
        QTest::newRow("punctuation") << "Alt+," << false << 0u << "";
        QTest::newRow("empty") << "" << false << 0u << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, keysym);
        QFETCH(QString, trigger);
        const auto accelerator = Accelerator::parse(text);
        QCOMPARE(accelerator.has_value(), valid);
        // For rows that must fail, only the missing result is checked; their keysym and trigger
        // columns are not read.
        if (!valid)
            return;
        QCOMPARE(uint(accelerator->keysym()), keysym);
        QCOMPARE(accelerator->portalTrigger(), trigger);
    }
};

// Uses a GUI-less application, since parsing needs no display.
QTEST_GUILESS_MAIN(TestAccelerator)
#include "test_accelerator.moc"

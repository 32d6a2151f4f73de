#pragma once
#include <QObject>
#include <QPointer>

class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace mirvane::host {

// The tray icon. A click brings back a hidden or minimised window and hides a visible one.
// Menu items are added to menu().
class Tray final : public QObject {
    Q_OBJECT
public:
    Tray(QWindow *window, const QIcon &icon, const QString &toolTip, QObject *parent = nullptr);
    ~Tray() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    // Created and attached on first use, so an icon without items has no empty menu.
    QMenu *menu();

    // What a primary click on the icon does.
    void toggleWindow();

private:
    QPointer<QWindow> m_window;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace mirvane::host

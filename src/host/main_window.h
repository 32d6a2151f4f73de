#pragma once
#include "host/app_context.h"

#include <QQuickWindow>
#include <functional>

namespace mirvane::host {

// The single undecorated main window. A close request never destroys it: the window
// is hidden (it comes back through the tray) or, when the desktop has no tray to bring
// it back from, minimised.
class MainWindow final : public QQuickWindow {
    Q_OBJECT
public:
    using TrayAvailable = std::function<bool()>;

    explicit MainWindow(const MainWindowConfig &config, TrayAvailable trayAvailable);

    // Hides the window, or minimises it when there is no tray.
    void putAway();

protected:
    bool event(QEvent *event) override;

private:
    TrayAvailable m_trayAvailable;
};

} // namespace mirvane::host

#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace mirvane {

class WorkspaceStore;

// The settings dialog ("Control center"): whether it is open and which tab it shows.
// The server tab exists only while a server is active; when that server goes away
// while its tab is shown, the profile tab takes its place.
class ControlCentre : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
public:
    explicit ControlCentre(WorkspaceStore &workspace, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString tab() const { return m_tab; }
    QStringList tabs() const;
    // Open with that tab shown.
    bool shows(const QString &tab) const { return m_open && m_tab == tab; }

    // Opens the dialog at `tab` (the audio tab when none or an unknown one is given).
    Q_INVOKABLE void openAt(const QString &tab = QString());
    Q_INVOKABLE void showTab(const QString &tab);
    Q_INVOKABLE void close();

signals:
    void openChanged();
    void tabChanged();
    void tabsChanged();

private:
    void setTab(const QString &tab);
    void activeServerChanged();
    bool hasActiveServer() const;

    WorkspaceStore &m_workspace;
    bool m_open = false;
    bool m_hadServer = false;
    QString m_tab;
};

} // namespace mirvane

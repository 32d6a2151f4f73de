#pragma once
#include "client/admin/settings_editor_dependencies.h"
#include "client/state/record_list_model.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include <QCoroTask>

namespace mirvane {

// The roles tab of the server settings: the open server's roles in hierarchy order (the
// system default role last), the selected role's working copy, create, save, delete, and
// re-ordering the custom roles within the user's reach. Views reach it as "RoleEditor".
class RoleEditor : public QObject {
    Q_OBJECT
    // The custom roles by hierarchy, then the system default role.
    Q_PROPERTY(mirvane::RecordListModel *roles READ roles CONSTANT)
    // How many custom roles, from the top, the user may not manage.
    Q_PROPERTY(int lockedCount READ lockedCount NOTIFY rolesChanged)
    Q_PROPERTY(int customCount READ customCount NOTIFY rolesChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rolesChanged)
    Q_PROPERTY(QString selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedEditable READ selectedEditable NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedIsDefault READ selectedIsDefault NOTIFY selectionChanged)
    // The working copy of the selected role.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY draftChanged)
    Q_PROPERTY(QString colorHex READ colorHex WRITE setColorHex NOTIFY draftChanged)
    Q_PROPERTY(QStringList permissions READ permissions NOTIFY draftChanged)
    Q_PROPERTY(bool displaySeparately READ displaySeparately WRITE setDisplaySeparately NOTIFY draftChanged)
    Q_PROPERTY(bool mentionable READ mentionable WRITE setMentionable NOTIFY draftChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool reordering READ reordering NOTIFY busyChanged)
    // Every permission in catalogue order as {name, labelKey, descriptionKey}.
    Q_PROPERTY(QVariantList catalogue READ catalogue CONSTANT)
    Q_PROPERTY(QStringList colorPresets READ colorPresets CONSTANT)
public:
    explicit RoleEditor(SettingsEditorDependencies dependencies, QObject *parent = nullptr);

    RecordListModel *roles() { return &m_roles; }
    int lockedCount() const { return m_locked; }
    int customCount() const;
    bool canCreate() const;
    QString selectedId() const { return m_selectedId; }
    void select(const QString &roleId);
    bool selectedEditable() const;
    bool selectedIsDefault() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString colorHex() const { return m_colorHex; }
    void setColorHex(const QString &color);
    QStringList permissions() const { return m_permissions; }
    bool displaySeparately() const { return m_displaySeparately; }
    void setDisplaySeparately(bool on);
    bool mentionable() const { return m_mentionable; }
    void setMentionable(bool on);
    bool busy() const { return m_busy; }
    bool reordering() const { return m_reordering; }
    QVariantList catalogue() const;
    QStringList colorPresets() const;

    // May the user manage this role (edit, delete, drag)?
    Q_INVOKABLE bool canEdit(const QString &roleId) const;
    Q_INVOKABLE void setPermission(const QString &permission, bool on);
    Q_INVOKABLE void create();
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    Q_INVOKABLE bool dragStarts(QPointF start, QPointF now) const;
    // Drops the custom role onto slot (0..n, slot i lies before custom role i); false when
    // nothing is sent (no change, a locked target, or a role the user cannot manage).
    Q_INVOKABLE bool drop(const QString &roleId, int slot);
    // The keyboard alternative: one place up (-1) or down (+1) among the custom roles.
    Q_INVOKABLE bool moveBy(const QString &roleId, int delta);

signals:
    void rolesChanged();
    void selectionChanged();
    void draftChanged();
    void busyChanged();

private:
    QString serverId() const;
    QList<QJsonObject> serverRoles() const;
    QJsonObject roleById(const QString &roleId) const;
    void refresh();
    void loadDraft();
    void setBusy(bool busy);
    QCoro::Task<void> createRole(QString serverId);
    QCoro::Task<void> saveRole(QString serverId, QString roleId);
    QCoro::Task<void> deleteRole(QString serverId, QString roleId);
    QCoro::Task<void> reorder(QString serverId, QStringList roleIds);

    SettingsEditorDependencies m_deps;
    RecordListModel m_roles;
    int m_locked = 0;
    QString m_selectedId;
    QJsonObject m_draftSource; // the role the working copy was made from
    QString m_name;
    QString m_colorHex;
    QStringList m_permissions;
    bool m_displaySeparately = false;
    bool m_mentionable = false;
    bool m_busy = false;
    bool m_reordering = false;
};

} // namespace mirvane

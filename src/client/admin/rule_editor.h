#pragma once
#include "client/admin/settings_editor_dependencies.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <functional>

#include <QCoroTask>

namespace mirvane {

// The permissions tab of the server settings: the rules of one category or channel for
// everyone, a role or a member, edited as working rows and saved as the full list.
// Views reach it as "RuleEditor".
class RuleEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY resourcesChanged)
    // "categories" or "channels".
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY resourcesChanged)
    // {id, label} of the scope's categories or channels.
    Q_PROPERTY(QVariantList resources READ resources NOTIFY resourcesChanged)
    Q_PROPERTY(QString resourceId READ resourceId WRITE setResourceId NOTIFY resourcesChanged)
    Q_PROPERTY(QString resourceLabel READ resourceLabel NOTIFY resourcesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    // The working rows: {targetType, targetRoleId, targetUserId, allowPermissions, denyPermissions}.
    Q_PROPERTY(QVariantList rules READ rulesForQml NOTIFY rulesChanged)
    // {id, label}: custom roles by hierarchy; members by display name.
    Q_PROPERTY(QVariantList roleOptions READ roleOptions NOTIFY resourcesChanged)
    Q_PROPERTY(QVariantList memberOptions READ memberOptions NOTIFY resourcesChanged)
    // The five groups: {titleKey, permissions: [{name, labelKey, descriptionKey}]}.
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
public:
    explicit RuleEditor(SettingsEditorDependencies dependencies, QObject *parent = nullptr);

    bool canEdit() const;
    QString scope() const { return m_scope; }
    void setScope(const QString &scope);
    QVariantList resources() const;
    QString resourceId() const { return m_resourceId; }
    void setResourceId(const QString &resourceId);
    QString resourceLabel() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const QList<QJsonObject> &rules() const { return m_rules; }
    QVariantList rulesForQml() const;
    QVariantList roleOptions() const;
    QVariantList memberOptions() const;
    QVariantList groups() const;

    // The tab opened: the rules of the selected resource are loaded.
    Q_INVOKABLE void open();
    Q_INVOKABLE void addRule();
    Q_INVOKABLE void removeRule(int index);
    Q_INVOKABLE void setTargetType(int index, const QString &targetType);
    Q_INVOKABLE void setTarget(int index, const QString &targetId);
    Q_INVOKABLE void clickPermission(int index, const QString &permission);
    // "allow", "deny" or "".
    Q_INVOKABLE QString permissionState(int index, const QString &permission) const;
    Q_INVOKABLE void save();

    QCoro::Task<void> load();

signals:
    void resourcesChanged();
    void stateChanged();
    void rulesChanged();

private:
    QString serverId() const;
    QList<QJsonObject> resourceRecords() const;
    void followStructure();
    void setRules(QList<QJsonObject> rules);
    QCoro::Task<void> store(QString serverId, QString scope, QString resourceId, QList<QJsonObject> rows);

    SettingsEditorDependencies m_deps;
    QString m_scope = QStringLiteral("categories");
    QString m_resourceId;
    quint64 m_loadRound = 0; // answers for an earlier resource are ignored
    bool m_opened = false;   // the tab opened in this server: rules load only then
    bool m_loading = false;
    bool m_saving = false;
    QList<QJsonObject> m_rules;
};

} // namespace mirvane

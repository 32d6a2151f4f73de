#pragma once
#include "client/state/store_types.h"

#include <QObject>
#include <QVariantList>
#include <functional>

#include <QCoroTask>

// The permission rules of one channel or category as its dialog edits them.
namespace mirvane {

class RestTransport;
class ToastStore;
class WorkspaceStore;

namespace rules_edit {
// The rules with the Everyone rule first (an empty one added when missing), the others in
// the order given.
RecordList everyoneFirst(const RecordList &rules);
// Switches a permission in the allow (allowSide) or deny list; on in one switches it off
// in the other, off leaves both off.
QJsonObject toggled(QJsonObject rule, const QString &permission, bool allowSide);
// What saving sends: the rules with at least one allowed or denied permission, each with
// targetType, targetRoleId, targetUserId, allowPermissions and denyPermissions.
RecordList toSend(const RecordList &rules);
// A new empty rule for a role or member; nothing when that target already has one.
std::optional<RecordList> withRule(const RecordList &rules, const QString &targetType, const QString &targetId);
} // namespace rules_edit

struct ChannelRulesDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    ToastStore &toasts;
    std::function<QCoro::Task<void>(QString serverId)> reloadStructure;
};

// The rule dialog's state: the target, the rules being edited and whether they load or save.
// Views reach it as "ChannelRules".
class ChannelRules : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
    // Each {targetType, targetId, title, subtitleKey, allow: [names], deny: [names], removable}.
    Q_PROPERTY(QVariantList rules READ rulesForQml NOTIFY rulesChanged)
    // Every permission name, in editor order, as {name, labelKey}.
    Q_PROPERTY(QVariantList permissions READ permissions CONSTANT)
    // What can be added: roles except the default one, and members by label; {id, label}.
    Q_PROPERTY(QVariantList roleOptions READ roleOptions NOTIFY rulesChanged)
    Q_PROPERTY(QVariantList memberOptions READ memberOptions NOTIFY rulesChanged)
public:
    explicit ChannelRules(ChannelRulesDependencies dependencies, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString loadError() const { return m_loadError; }
    const RecordList &rules() const { return m_rules; }
    QVariantList rulesForQml() const;
    QVariantList permissions() const;
    QVariantList roleOptions() const;
    QVariantList memberOptions() const;

    // kind: "channel" or "category".
    Q_INVOKABLE void open(const QString &serverId, const QString &kind, const QString &targetId);
    Q_INVOKABLE void addRule(const QString &targetType, const QString &targetId);
    Q_INVOKABLE void removeRule(int index);
    Q_INVOKABLE void toggle(int index, const QString &permission, bool allowSide);
    Q_INVOKABLE void save();

    QCoro::Task<void> load();
    QCoro::Task<bool> store();

signals:
    void loadingChanged();
    void savingChanged();
    void rulesChanged();
    // Saving ended; the dialog closes when ok.
    void saved(bool ok);

private:
    void setRules(RecordList rules);

    ChannelRulesDependencies m_deps;
    QString m_serverId;
    QString m_kind;
    QString m_targetId;
    quint64 m_openCount = 0;
    bool m_loading = false;
    bool m_saving = false;
    QString m_loadError;
    RecordList m_rules;
};

} // namespace mirvane

#pragma once
#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

namespace mirvane {

class RestTransport;

// The reaction picker's choices: the built-in emoji (section "unicode"), then the custom
// emoji of the picker's source (section "custom"): a server id, "global" for the user's
// own set, or empty for none. The custom list is loaded when the picker opens while none
// is held for the source, and discarded when the source changes.
class EmojiPickerModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool customLoading READ customLoading NOTIFY customLoadingChanged)
    Q_PROPERTY(int customCount READ customCount NOTIFY customCountChanged)
public:
    enum Role { SectionRole = Qt::UserRole + 1, EmojiRole, CustomEmojiRole, NameRole, TitleRole, ImageUrlRole };

    explicit EmojiPickerModel(RestTransport &rest, QObject *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool customLoading() const { return m_loading; }
    int customCount() const { return int(m_custom.size()); }

    // The picker opened: loads the custom emoji when none are held for the source.
    Q_INVOKABLE void opened();
    // The custom emoji of a source changed: the next opening loads them again.
    void customChanged(const QString &source);
    QCoro::Task<void> loadCustom();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void customLoadingChanged();
    void customCountChanged();

private:
    void setCustom(QList<QJsonObject> custom);
    void setLoading(bool loading);

    RestTransport &m_rest;
    QString m_source;
    QList<QJsonObject> m_custom;
    bool m_loading = false;
    bool m_loaded = false;
    quint64 m_sourceGeneration = 0;
};

} // namespace mirvane

#pragma once
#include <QObject>

namespace mirvane {

// What the views see of the client layer (as "ClientLayer"): whether the stored session has
// been read, so that signed in or out is known.
class ClientLayerState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sessionReady READ sessionReady NOTIFY sessionReadyChanged)
public:
    using QObject::QObject;

    bool sessionReady() const { return m_sessionReady; }
    void setSessionReady(bool ready)
    {
        if (ready == m_sessionReady)
            return;
        m_sessionReady = ready;
        emit sessionReadyChanged();
    }

signals:
    void sessionReadyChanged();

private:
    bool m_sessionReady = false;
};

} // namespace mirvane

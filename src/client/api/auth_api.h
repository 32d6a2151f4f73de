#pragma once
#include "client/api/api_types.h"

#include <QList>
#include <QString>

// Registration, sign-in, handoff exchange and refresh; all called without a session.
namespace mirvane::authApi {

struct LegalAcceptance {
    QString slug;
    QString version;
};

struct Registration {
    QString username;
    QString displayName; // trimmed; left out when blank
    QString email;
    QString password;
    QList<LegalAcceptance> acceptedLegalDocuments;
};

ReplyTask register_(RestTransport &rest, const Registration &registration);
ReplyTask login(RestTransport &rest, const QString &identifier, const QString &password);
ReplyTask exchangeHandoff(RestTransport &rest, const QString &code);
ReplyTask refresh(RestTransport &rest, const QString &refreshToken);

} // namespace mirvane::authApi


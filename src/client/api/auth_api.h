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

QCoro::Task<ApiReply> register_(RestTransport &rest, const Registration &registration);
QCoro::Task<ApiReply> login(RestTransport &rest, const QString &identifier, const QString &password);
QCoro::Task<ApiReply> exchangeHandoff(RestTransport &rest, const QString &code);
QCoro::Task<ApiReply> refresh(RestTransport &rest, const QString &refreshToken);

} // namespace mirvane::authApi

// The legal documents shown at registration.
namespace mirvane::legalApi {

QCoro::Task<ApiReply> getCatalog(RestTransport &rest);

} // namespace mirvane::legalApi

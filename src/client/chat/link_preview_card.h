#pragma once
#include <QJsonObject>
#include <QString>

namespace mirvane {

// The lines of a link preview card, from a Link preview record (or none while loading).
struct LinkPreviewCard {
    QString siteLine;
    QString title;
    QString description; // empty: no description line
    QString url;
    QString imageUrl;
};

// Site: the preview's siteName, else the address's host, else "Harici bağlantı". Title:
// while loading "Bağlantı önizlemesi hazırlanıyor", else the title, else the site line.
// Description: while loading "Sayfa bilgileri yükleniyor...", else a non-blank description.
LinkPreviewCard linkPreviewCard(const QJsonObject &preview, const QString &url, bool loading);

} // namespace mirvane

/*
 * Builds the fixed agreement catalog on each call: three documents, each with a slug, a version,
 * display text and sections made by the section helper. The first two are flagged
 * requiredForRegistration, so a registration must list both with their exact version strings; the
 * third is optional. Changing a required document's version makes registrations that still send
 * the previous version fail the required-agreements check.
 */
#include "auth/legal_catalog.h"

#include <QJsonObject>

namespace mirvane::devservice {

QJsonArray legalDocuments()
{
    // Bullets is passed as a value rather than an array, so a section can carry null to mean no
    // bullets instead of an empty list.
    const auto section = [](const QString &title, const QJsonArray &paragraphs, const QJsonValue &bullets) {
        return QJsonObject{{"title", title}, {"paragraphs", paragraphs}, {"bullets", bullets}};
    };
    return QJsonArray{
        QJsonObject{
            {"slug", "terms-of-service"},
            {"version", "2026-01"},
            {"title", "Terms of Service"},
            {"summary", "The rules for using Mirvane."},
            {"eyebrow", "Agreement"},
            {"updatedAt", "2026-01-01T00:00:00.000Z"},
            {"requiredForRegistration", true},
            {"sections", QJsonArray{
                section("Using the service", {"Be kind and follow the law."}, QJsonArray{"No spam", "No abuse"}),
                section("Accounts", {"You are responsible for your account."}, QJsonValue::Null),
            }},
        },
        QJsonObject{
            {"slug", "privacy-policy"},
            {"version", "2026-01"},
            {"title", "Privacy Policy"},
            {"summary", "What we store and why."},
            {"eyebrow", "Privacy"},
            {"updatedAt", "2026-01-01T00:00:00.000Z"},
            {"requiredForRegistration", true},
            {"sections", QJsonArray{
                section("Data we keep", {"Your profile, messages and settings."}, QJsonValue::Null),
            }},
        },
        QJsonObject{
            {"slug", "community-guidelines"},
            {"version", "2025-06"},
            {"title", "Community Guidelines"},
            {"summary", "How we treat each other."},
            {"eyebrow", "Community"},
            {"updatedAt", "2025-06-01T00:00:00.000Z"},
            {"requiredForRegistration", false},
            {"sections", QJsonArray{
                section("Respect", QJsonArray{}, QJsonArray{"Listen", "Stay on topic"}),
            }},
        },
    };
}

} // namespace mirvane::devservice

/*
 * Parses a translation string once into literal, {name} parameter and conditional parts, and
 * renders it against a parameter map. A string starting with "=" is a formatter template: the "="
 * is dropped, {?name:inner} and {!name:inner} sections are recognised, and some count-like
 * parameters print 0 when missing. A string with no parameters is kept whole and returned without
 * walking the parts.
 */
#include "client/i18n/text_template.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

namespace mirvane::i18n {

namespace {

// ASCII letters, digits and underscore only; any other character ends a name, so "{größe}" stays
// literal text.
bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Length of a parameter name starting at pos (0 when there is none).
qsizetype nameLength(const QString &text, qsizetype pos)
{
    qsizetype end = pos;
    while (end < text.size() && isNameChar(text.at(end)))
        ++end;
    return end - pos;
}

// Decides conditionals. Invalid values, null values and empty strings count as absent, while 0,
// false and an empty list count as given.
bool isGiven(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty();
    return true;
}

QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Null and invalid values print as nothing. Doubles print in shortest form, e.g. 3.0 as "3" and
// 0.1 as "0.1", and lists and maps print as compact JSON.
QString parameterText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QJsonValue:
        // Unwraps the JSON value and formats what it holds, so a JSON number follows the double
        // rule.
        return parameterText(value.toJsonValue().toVariant());
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonObject:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

TextTemplate TextTemplate::parse(const QString &key, const QString &value)
{
    TextTemplate result;
    result.m_formatter = value.startsWith(u'=');
    const QString body = result.m_formatter ? value.mid(1) : value;
    qsizetype pos = 0;
    result.m_parts = parseParts(body, pos, result.m_formatter, nullptr);
    // No parts, or a single literal, means nothing can be substituted, so render returns the body
    // directly.
    if (result.m_parts.isEmpty() || (result.m_parts.size() == 1 && result.m_parts.first().kind == Part::Literal))
        result.m_plain = body;
    if (result.m_formatter) {
        // Only formatter templates get zero defaults; elsewhere a missing {count} renders empty.
        result.m_zeroDefaults = {QStringLiteral("count"), QStringLiteral("onlineCount"), QStringLiteral("activeCount"),
                                 QStringLiteral("days"), QStringLiteral("hours"), QStringLiteral("minutes")};
        // Percentages that read 0 % rather than an empty gap.
        if (key == QLatin1String("app.updater.metaProgress") || key == QLatin1String("settings.audio.inputGain")
            || key == QLatin1String("settings.audio.outputGain"))
            result.m_zeroDefaults.append(QStringLiteral("value"));
    }
    return result;
}

// closed is null at top level. Inside a conditional it points at a flag that is set when the
// section's '}' is reached, and the caller drops the section if the flag stays false.
QList<TextTemplate::Part> TextTemplate::parseParts(const QString &text, qsizetype &pos, bool conditionals, bool *closed)
{
    QList<Part> parts;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            parts.append(Part{Part::Literal, std::exchange(literal, QString()), {}});
    };
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        // Inside a section the first '}' that is not part of a {name} ends it; at top level '}' is
        // ordinary text.
        if (closed && c == u'}') {
            ++pos;
            *closed = true;
            flushLiteral();
            return parts;
        }
        if (c == u'{') {
            const qsizetype length = nameLength(text, pos + 1);
            // A closing brace must follow the name directly: "{count}" is a parameter, while
            // "{count " and "{}" stay literal.
            if (length > 0 && pos + 1 + length < text.size() && text.at(pos + 1 + length) == u'}') {
                flushLiteral();
                parts.append(Part{Part::Param, text.mid(pos + 1, length), {}});
                pos += length + 2;
                continue;
            }
            // {?name:inner} / {!name:inner}, one level deep.
            if (conditionals && !closed && pos + 1 < text.size()
                && (text.at(pos + 1) == u'?' || text.at(pos + 1) == u'!')) {
                const qsizetype nameStart = pos + 2;
                const qsizetype condLength = nameLength(text, nameStart);
                const qsizetype colon = nameStart + condLength;
                if (condLength > 0 && colon < text.size() && text.at(colon) == u':') {
                    qsizetype innerPos = colon + 1;
                    bool innerClosed = false;
                    // Example: "{?count:{count} new}" gives an IfGiven part on count that holds a
                    // Param and the literal " new".
                    QList<Part> inner = parseParts(text, innerPos, false, &innerClosed);
                    // Without a closing '}' the section is not built. The '{' becomes literal and
                    // scanning resumes at the next character, so the would-be inner text is parsed
                    // again at this level.
                    if (innerClosed) {
                        flushLiteral();
                        parts.append(Part{text.at(pos + 1) == u'?' ? Part::IfGiven : Part::IfAbsent,
                                          text.mid(nameStart, condLength), std::move(inner)});
                        pos = innerPos;
                        continue;
                    }
                }
            }
        }
        literal.append(c);
        ++pos;
    }
    flushLiteral();
    return parts;
}

void TextTemplate::renderParts(const QList<Part> &parts, const QVariantMap &params, QString &out) const
{
    for (const Part &part : parts) {
        switch (part.kind) {
        case Part::Literal:
            out += part.text;
            break;
        case Part::Param: {
            const QVariant value = params.value(part.text);
            // A zero default applies only to a missing or null value; an empty string still prints
            // empty.
            if (m_formatter && (!value.isValid() || value.isNull()) && m_zeroDefaults.contains(part.text))
                out += u'0';
            else
                out += parameterText(value);
            break;
        }
        case Part::IfGiven:
        case Part::IfAbsent:
            // IfGiven renders its inner parts when the parameter is given, and IfAbsent when it is
            // not.
            if (isGiven(params.value(part.text)) == (part.kind == Part::IfGiven))
                renderParts(part.inner, params, out);
            break;
        }
    }
}

QString TextTemplate::render(const QVariantMap &params) const
{
    // Plain templates ignore params entirely.
    if (!m_plain.isNull())
        return m_plain;
    QString out;
    renderParts(m_parts, params, out);
    return out;
}

} // namespace mirvane::i18n

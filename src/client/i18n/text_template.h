#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mirvane::i18n {

// One value of a translation table, parsed once. See README.md for the format:
// plain texts with {name} placeholders, and formatters (leading "=") that also
// default count-like parameters to 0 and choose between forms with {?name:...}
// and {!name:...}.
class TextTemplate {
public:
    // key decides which parameters count as counts in a formatter.
    static TextTemplate parse(const QString &key, const QString &value);

    QString render(const QVariantMap &params) const;
    bool isFormatter() const { return m_formatter; }

private:
    struct Part {
        enum Kind { Literal, Param, IfGiven, IfAbsent };
        Kind kind = Literal;
        QString text;        // the literal, or the parameter's name
        QList<Part> inner;   // the form a conditional emits
    };

    // closed: parse a conditional's inner form up to its closing brace and say whether one was found.
    static QList<Part> parseParts(const QString &text, qsizetype &pos, bool conditionals, bool *closed);
    void renderParts(const QList<Part> &parts, const QVariantMap &params, QString &out) const;

    bool m_formatter = false;
    QString m_plain;             // the whole text when it has no placeholders
    QList<Part> m_parts;
    QStringList m_zeroDefaults;  // formatter parameters shown as 0 when absent
};

// A parameter value as text: numbers without a trailing ".0", null/absent as empty text.
QString parameterText(const QVariant &value);

} // namespace mirvane::i18n

#pragma once
#include <QObject>

namespace mirvane::i18n {

// Announces that the language in effect changed, for C++ objects that hold translated
// text (views follow the language through I18n.tr instead).
class LanguageChange : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// The one announcer of the process; the localisation context emits it.
LanguageChange &languageChange();

} // namespace mirvane::i18n

#pragma once
#include <mirvane/build_settings.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace mirvane::qml {

// The product's name and its build version (the CMake project version) for views ("Product").
class ProductInfo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Product)
    QML_SINGLETON
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The brand typeface when installed, else the application's font.
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
public:
    using QObject::QObject;

    QString name() const { return QString::fromLatin1(build::productName); }
    QString version() const { return QString::fromLatin1(build::version); }
    QString fontFamily() const
    {
        const QString brand = QStringLiteral("Inter");
        return QFontDatabase::families().contains(brand) ? brand : QGuiApplication::font().family();
    }
};

} // namespace mirvane::qml

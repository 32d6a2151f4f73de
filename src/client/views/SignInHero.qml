import QtQuick
import Mirvane.Views

// The sign-in view's header: brand mark, product name, version, mode pill, the pitch and
// three numbered feature cards.
Item {
    id: hero

    property bool registration: false

    implicitWidth: Theme.signInHeroWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing.xl

        Row {
            spacing: Theme.spacing.md

            Rectangle {
                objectName: "brandMark"
                width: Theme.brandMarkSize
                height: Theme.brandMarkSize
                radius: Theme.radius.lg
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentStrong }
                }
                Accessible.role: Accessible.Graphic
                Accessible.name: Theme.productName
                MvText {
                    anchors.centerIn: parent
                    text: Theme.brandMark
                    color: Theme.textOnAccent
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.lg
                    font.weight: Font.Bold
                    font.letterSpacing: 0.5
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing.xxs
                MvText {
                    objectName: "productName"
                    text: Theme.productName
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xl
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                MvText {
                    objectName: "productVersion"
                    text: "v" + Theme.productVersion
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Font.Medium
                }
            }

            Rectangle {
                objectName: "modePill"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: modeText.implicitWidth + 2 * Theme.spacing.md
                implicitHeight: modeText.implicitHeight + 2 * Theme.spacing.xs
                radius: Theme.radius.pill
                color: Theme.accentSubtle
                border.width: 1
                border.color: Theme.accentBorder
                MvText {
                    id: modeText
                    anchors.centerIn: parent
                    text: I18n.tr.t(hero.registration ? "login.mode.register" : "login.mode.welcomeBack")
                    color: Theme.accentHover
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Font.DemiBold
                }
            }
        }

        Column {
            width: parent.width
            spacing: Theme.spacing.md
            MvText {
                width: parent.width
                text: I18n.tr.t("login.hero.title")
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                lineHeight: 1.1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xxl + 2
                font.weight: Font.Bold
                font.letterSpacing: -0.4
            }
            MvText {
                width: parent.width
                text: I18n.tr.t("login.hero.body")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                lineHeight: 1.3
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md + 1
            }
        }

        Column {
            width: parent.width
            spacing: Theme.spacing.sm

            Repeater {
                model: [{ number: "01", key: "security" }, { number: "02", key: "chat" }, { number: "03", key: "voice" }]
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "featureCard" + modelData.number
                    width: parent.width
                    implicitHeight: cardRow.implicitHeight + 2 * Theme.spacing.md
                    radius: Theme.radius.lg
                    color: Theme.glassCardSoft
                    border.width: 1
                    border.color: Theme.border

                    Row {
                        id: cardRow
                        x: Theme.spacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 2 * Theme.spacing.md
                        spacing: Theme.spacing.md
                        MvText {
                            id: number
                            text: card.modelData.number
                            color: Theme.accent
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.lg
                            font.weight: Font.Bold
                        }
                        Column {
                            width: parent.width - number.width - parent.spacing
                            spacing: Theme.spacing.xxs
                            MvText {
                                width: parent.width
                                text: I18n.tr.t("login.hero.feature." + card.modelData.key + ".title")
                                color: Theme.textPrimary
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSize.md
                                font.weight: Font.DemiBold
                            }
                            MvText {
                                width: parent.width
                                text: I18n.tr.t("login.hero.feature." + card.modelData.key + ".body")
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSize.sm
                            }
                        }
                    }
                }
            }
        }
    }
}

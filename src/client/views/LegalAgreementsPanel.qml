import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The agreements to accept at registration: one row per required document with a tick box,
// its title, summary and version, and a button that opens the whole document.
Rectangle {
    id: panel

    implicitHeight: column.implicitHeight + 2 * Theme.spacing.md
    radius: Theme.radius.lg
    color: Theme.fieldBackground
    border.width: 1
    border.color: Theme.border

    Column {
        id: column
        x: Theme.spacing.md
        y: Theme.spacing.md
        width: parent.width - 2 * Theme.spacing.md
        spacing: Theme.spacing.sm

        Row {
            spacing: Theme.spacing.sm
            MvIcon { name: "document"; size: 16; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            MvText {
                text: I18n.tr.t("login.legal.title")
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        MvText {
            width: parent.width
            text: I18n.tr.t("login.legal.subtitle")
            color: Theme.textMuted
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }

        Row {
            visible: SignIn.legalLoading
            spacing: Theme.spacing.sm
            MvSpinner { size: 14; running: SignIn.legalLoading; anchors.verticalCenter: parent.verticalCenter }
            MvText {
                objectName: "legalLoading"
                text: I18n.tr.t("login.legal.loading")
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }

        Repeater {
            model: SignIn.legalDocuments
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property bool accepted: SignIn.acceptedVersions[modelData.slug] === modelData.version
                objectName: "legalDocument_" + modelData.slug
                width: parent ? parent.width : 0
                implicitHeight: Math.max(tick.implicitHeight, texts.implicitHeight) + 2 * Theme.spacing.sm
                radius: Theme.radius.md
                color: accepted ? Theme.accentSubtle : Theme.surface
                border.width: 1
                border.color: accepted ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Theme.border

                CheckBox {
                    id: tick
                    objectName: "legalTick"
                    x: Theme.spacing.xs
                    y: Theme.spacing.xs
                    checked: row.accepted
                    onToggled: SignIn.setAccepted(row.modelData.slug, checked)
                    Accessible.name: row.modelData.title
                    // Ticks through the form as a click does (the default action would only flip the box).
                    Accessible.onPressAction: SignIn.setAccepted(row.modelData.slug, !tick.checked)
                    Accessible.onToggleAction: SignIn.setAccepted(row.modelData.slug, !tick.checked)
                    indicator: Rectangle {
                        x: tick.leftPadding
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18; height: 18
                        radius: Theme.radius.sm
                        color: tick.checked ? Theme.accent : "transparent"
                        border.width: tick.checked ? 0 : 1.5
                        border.color: tick.visualFocus ? Theme.focusRing : Theme.borderStrong
                        MvIcon { anchors.centerIn: parent; name: "check"; size: 14; strokeWidth: 2.4; color: Theme.textOnAccent; visible: tick.checked }
                    }
                }

                Column {
                    id: texts
                    x: tick.x + tick.width + Theme.spacing.xs
                    y: Theme.spacing.sm
                    width: row.width - x - openButton.width - 2 * Theme.spacing.sm
                    spacing: Theme.spacing.xxs
                    MvText {
                        width: parent.width
                        text: row.modelData.title || ""
                        color: Theme.textPrimary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.md - 1
                        font.weight: Font.DemiBold
                    }
                    MvText {
                        width: parent.width
                        visible: text !== ""
                        text: row.modelData.summary || ""
                        color: Theme.textSecondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.sm
                    }
                    MvText {
                        width: parent.width
                        text: I18n.tr.t("login.legal.version", { version: row.modelData.version,
                                                                  updatedAt: I18n.tr.formatDate(row.modelData.updatedAt) })
                        color: Theme.textMuted
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                    }
                }

                MvButton {
                    id: openButton
                    objectName: "legalOpen"
                    anchors { right: parent.right; rightMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
                    variant: "secondary"
                    size: "sm"
                    text: I18n.tr.t("login.legal.open")
                    Accessible.name: text + ": " + (row.modelData.title || "")
                    onClicked: SignIn.showDocument(row.modelData.slug)
                }
            }
        }

        MvText {
            objectName: "legalError"
            visible: SignIn.legalError !== ""
            width: parent.width
            text: SignIn.legalError
            color: Theme.dangerText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}

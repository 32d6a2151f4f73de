pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Mirvane.Views

// The emojis tab: add an emoji (name and image), the server's own emojis with rename and
// delete, and the external ones, read-only.
Column {
    id: tab

    property string pendingDeleteId
    property string pendingDeleteName

    spacing: Theme.spacing.lg
    Component.onCompleted: ServerEmojis.open()

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.header.emojisKicker")
        title: I18n.tr.t("serverSettings.header.emojisTitle")
        body: I18n.tr.t("serverSettings.header.emojisBody")
    }

    FileDialog {
        id: picker
        nameFilters: ["PNG, GIF, WebP (*.png *.gif *.webp *.PNG *.GIF *.WEBP)"]
        onAccepted: ServerEmojis.filePath = selectedFile
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.emojis.createTitle")
        body: I18n.tr.t("serverSettings.emojis.createBody")
        chip: I18n.tr.t("serverSettings.emojis.createChip")
        MvTextField {
            objectName: "emojiName"
            width: parent.width
            label: I18n.tr.t("serverSettings.emojis.nameLabel")
            placeholder: I18n.tr.t("serverSettings.emojis.namePlaceholder")
            maximumLength: 32
            text: ServerEmojis.name
            onTextEdited: value => ServerEmojis.name = value
        }
        MvText {
            text: I18n.tr.t("serverSettings.emojis.fileLabel")
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Row {
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "emojiFile"
                variant: "secondary"
                size: "sm"
                text: I18n.tr.t(ServerEmojis.fileName !== "" ? "serverSettings.emojis.changeFile"
                                                             : "serverSettings.emojis.selectFile")
                onClicked: picker.open()
            }
            MvText {
                anchors.verticalCenter: parent.verticalCenter
                text: ServerEmojis.fileName !== "" ? ServerEmojis.fileName : I18n.tr.t("serverSettings.emojis.noFile")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        Row {
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "emojiCreate"
                busy: ServerEmojis.creating
                busyText: I18n.tr.t("serverSettings.emojis.createBusy")
                text: I18n.tr.t("serverSettings.emojis.create")
                onClicked: ServerEmojis.create()
            }
            MvButton {
                variant: "ghost"
                text: I18n.tr.t("serverSettings.emojis.clear")
                onClicked: ServerEmojis.clearForm()
            }
        }
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.emojis.catalogTitle")
        body: I18n.tr.t("serverSettings.emojis.catalogBody")
        chip: I18n.tr.formatNumber(ServerEmojis.totalCount)
        MvText {
            visible: ServerEmojis.loading || localList.count === 0
            text: I18n.tr.t(ServerEmojis.loading ? "serverSettings.emojis.loading" : "serverSettings.emojis.empty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            id: localList
            model: ServerEmojis.local
            delegate: Rectangle {
                id: entry
                required property var record
                objectName: "emojiEntry"
                width: parent ? parent.width : 0
                height: Theme.control.lg + 2 * Theme.spacing.sm
                radius: Theme.radius.md
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.border
                Row {
                    anchors.fill: parent
                    anchors.margins: Theme.spacing.sm
                    spacing: Theme.spacing.md
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        source: entry.record.imageUrl || ""
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 140
                        MvText {
                            width: parent.width
                            text: ":" + (entry.record.name || "") + ":"
                            elide: Text.ElideRight
                            color: Theme.textPrimary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.md
                        }
                        MvText {
                            text: I18n.tr.t(entry.record.isAnimated ? "serverSettings.emojis.animated"
                                                                    : "serverSettings.emojis.static")
                            color: Theme.textMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.xs
                        }
                    }
                    MvTextField {
                        id: renameField
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(120, entry.width - 140 - 32 - 260)
                        label: ""
                        placeholder: I18n.tr.t("serverSettings.emojis.editName")
                        maximumLength: 32
                        text: entry.record.name || ""
                        Accessible.name: I18n.tr.t("serverSettings.emojis.editName")
                    }
                    MvButton {
                        anchors.verticalCenter: parent.verticalCenter
                        variant: "secondary"
                        size: "sm"
                        enabled: ServerEmojis.savingId === ""
                        busy: ServerEmojis.savingId === entry.record.id
                        busyText: I18n.tr.t("serverSettings.emojis.saveBusy")
                        text: I18n.tr.t("serverSettings.emojis.save")
                        onClicked: ServerEmojis.rename(entry.record.id, renameField.text)
                    }
                    MvButton {
                        anchors.verticalCenter: parent.verticalCenter
                        variant: "danger"
                        size: "sm"
                        enabled: ServerEmojis.deletingId === ""
                        busy: ServerEmojis.deletingId === entry.record.id
                        busyText: I18n.tr.t("serverSettings.emojis.deleteBusy")
                        text: I18n.tr.t("serverSettings.emojis.delete")
                        onClicked: {
                            tab.pendingDeleteId = entry.record.id
                            tab.pendingDeleteName = entry.record.name || ""
                            deleteConfirm.open()
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        visible: externalList.count > 0
        title: I18n.tr.t("serverSettings.emojis.externalTitle")
        body: I18n.tr.t("serverSettings.emojis.externalBody")
        Repeater {
            id: externalList
            model: ServerEmojis.external
            delegate: SettingsLine {
                required property var record
                title: ":" + (record.name || "") + ":"
                details: [(record.sourceServerName || "")
                          + (record.isAnimated ? " • " + I18n.tr.t("serverSettings.emojis.animated") : "")]
                MvChip {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tr.t("serverSettings.emojis.externalChip")
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.StaticText
                }
            }
        }
    }

    MvDialog {
        id: deleteConfirm
        objectName: "emojiDeleteConfirm"
        title: I18n.tr.t("serverSettings.emojis.delete")
        message: I18n.tr.t("serverSettings.emojis.deleteConfirm", { name: tab.pendingDeleteName })
        actions: [
            MvButton {
                variant: "ghost"
                text: I18n.tr.t("common.cancel")
                onClicked: deleteConfirm.close()
            },
            MvButton {
                variant: "danger"
                text: I18n.tr.t("serverSettings.emojis.delete")
                onClicked: {
                    deleteConfirm.close()
                    ServerEmojis.remove(tab.pendingDeleteId)
                }
            }
        ]
    }
}

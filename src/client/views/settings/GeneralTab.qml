pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Mirvane.Views

// The general tab: banner preview with the icon, appearance uploads, the name and a summary.
Column {
    id: tab

    readonly property var server: ServerSettings.server
    readonly property bool hasIcon: !!server.iconUrl
    readonly property bool hasBanner: !!server.backgroundUrl

    spacing: Theme.spacing.lg
    enabled: ServerSettings.canEdit

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.general.headerKicker")
        title: I18n.tr.t("serverSettings.general.title")
        body: I18n.tr.t("serverSettings.general.body")
    }

    FileDialog {
        id: picker
        property string kind: "icon"
        nameFilters: ["PNG, JPEG, WebP (*.png *.jpg *.jpeg *.webp)"]
        onAccepted: {
            ServerSettings.uploadImage(kind, selectedFile)
            selectedFile = ""
        }
    }

    // The preview: the background under a darkening gradient, the icon and the name.
    Rectangle {
        objectName: "serverBanner"
        width: parent.width
        height: 148
        radius: Theme.radius.lg
        color: Theme.surfaceOverlay
        clip: true
        Image {
            anchors.fill: parent
            visible: tab.hasBanner
            source: tab.hasBanner ? tab.server.backgroundUrl : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.accentFaint }
                GradientStop { position: 1; color: Theme.backdrop }
            }
        }
        Row {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing.lg
            spacing: Theme.spacing.md
            Rectangle {
                width: 64
                height: 64
                radius: Theme.radius.lg
                color: Theme.accent
                clip: true
                MvText {
                    anchors.centerIn: parent
                    visible: !tab.hasIcon
                    text: ServerSettings.initials
                    color: Theme.textOnAccent
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xl
                    font.weight: Font.Bold
                }
                Image {
                    anchors.fill: parent
                    visible: tab.hasIcon
                    source: tab.hasIcon ? tab.server.iconUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing.xxs
                MvText {
                    text: I18n.tr.t("serverSettings.general.bannerKicker")
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xs
                    font.capitalization: Font.AllUppercase
                }
                MvText {
                    text: tab.server.name || ""
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xl
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.general.appearanceTitle")
        body: I18n.tr.t("serverSettings.general.appearanceBody")
        Flow {
            width: parent.width
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "iconUpload"
                variant: "secondary"
                size: "sm"
                busy: ServerSettings.iconBusy
                busyText: I18n.tr.t("serverSettings.general.iconUploading")
                text: I18n.tr.t(tab.hasIcon ? "serverSettings.general.iconChange" : "serverSettings.general.iconAdd")
                onClicked: { picker.kind = "icon"; picker.open() }
            }
            MvButton {
                objectName: "backgroundUpload"
                variant: "secondary"
                size: "sm"
                busy: ServerSettings.backgroundBusy
                busyText: I18n.tr.t("serverSettings.general.backgroundUploading")
                text: I18n.tr.t(tab.hasBanner ? "serverSettings.general.backgroundChange"
                                              : "serverSettings.general.backgroundAdd")
                onClicked: { picker.kind = "background"; picker.open() }
            }
            MvButton {
                visible: tab.hasIcon
                variant: "ghost"
                size: "sm"
                enabled: !ServerSettings.iconBusy
                text: I18n.tr.t("serverSettings.general.removeIcon")
                onClicked: ServerSettings.removeImage("icon")
            }
            MvButton {
                visible: tab.hasBanner
                variant: "ghost"
                size: "sm"
                enabled: !ServerSettings.backgroundBusy
                text: I18n.tr.t("serverSettings.general.removeBackground")
                onClicked: ServerSettings.removeImage("background")
            }
        }
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.general.identityTitle")
        body: I18n.tr.t("serverSettings.general.identityBody")
        chip: I18n.tr.t(ServerSettings.isOwner ? "serverSettings.general.ownerChip" : "serverSettings.general.adminChip")
        MvTextField {
            id: nameField
            objectName: "serverNameField"
            width: parent.width
            label: I18n.tr.t("serverSettings.general.nameLabel")
            maximumLength: 100
            text: tab.server.name || ""
            onAccepted: saveButton.clicked()
        }
        MvButton {
            id: saveButton
            objectName: "serverSave"
            enabled: nameField.text.trim() !== "" && !ServerSettings.saving
            busy: ServerSettings.saving
            busyText: I18n.tr.t("serverSettings.general.saveBusy")
            text: I18n.tr.t("serverSettings.general.save")
            onClicked: ServerSettings.saveName(nameField.text)
        }
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.general.summaryTitle")
        body: I18n.tr.t("serverSettings.general.summaryBody")
        Grid {
            width: parent.width
            columns: 2
            columnSpacing: Theme.spacing.xl
            rowSpacing: Theme.spacing.sm
            Repeater {
                model: [
                    { label: "serverSettings.general.memberLabel", value: I18n.tr.formatNumber(tab.server.memberCount || 0) },
                    { label: "serverSettings.general.ownershipLabel",
                      value: I18n.tr.t(ServerSettings.isOwner ? "serverSettings.general.ownershipSelf"
                                                              : "serverSettings.general.ownershipOther") },
                    { label: "serverSettings.general.createdAtLabel",
                      value: tab.server.createdAt ? I18n.tr.formatDate(tab.server.createdAt) : "" },
                    { label: "serverSettings.general.appearanceLabel",
                      value: I18n.tr.t(tab.hasIcon || tab.hasBanner ? "serverSettings.general.appearanceRich"
                                                                    : "serverSettings.general.appearanceDefault") }
                ]
                delegate: Column {
                    id: fact
                    required property var modelData
                    width: 220
                    spacing: Theme.spacing.xxs
                    MvText {
                        text: I18n.tr.t(fact.modelData.label)
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                        font.capitalization: Font.AllUppercase
                    }
                    MvText {
                        text: fact.modelData.value
                        color: Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.md
                    }
                }
            }
        }
    }
}

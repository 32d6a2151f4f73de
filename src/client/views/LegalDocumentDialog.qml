import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The whole text of one agreement, opened from the agreements panel. A backdrop click,
// Escape or the close button closes it (the form forgets the open document).
MvDialog {
    id: dialog

    readonly property var documentRecord: SignIn.openDocument
    readonly property bool hasDocument: documentRecord !== null && documentRecord !== undefined

    title: hasDocument ? (documentRecord.title || "") : ""
    width: Math.min(620, parent ? parent.width - 2 * Theme.spacing.xxl : 620)

    onHasDocumentChanged: hasDocument ? open() : close()
    Component.onCompleted: if (hasDocument) open()
    onClosed: if (hasDocument) SignIn.closeDocument()

    MvText {
        objectName: "documentEyebrow"
        width: parent.width
        visible: text !== ""
        text: dialog.hasDocument ? (dialog.documentRecord.eyebrow || "") : ""
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
    }
    MvText {
        width: parent.width
        visible: text !== ""
        text: dialog.hasDocument ? (dialog.documentRecord.summary || "") : ""
        color: Theme.textSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.md
    }
    MvText {
        width: parent.width
        text: dialog.hasDocument ? I18n.tr.t("login.legal.version", { version: dialog.documentRecord.version,
                                                                       updatedAt: I18n.tr.formatDate(dialog.documentRecord.updatedAt) }) : ""
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }

    ScrollView {
        id: scroller
        width: parent.width
        height: Math.min(sections.implicitHeight, Math.max(160, (dialog.parent ? dialog.parent.height : 700) - 340))
        contentWidth: availableWidth
        clip: true

        Column {
            id: sections
            width: scroller.availableWidth
            spacing: Theme.spacing.lg

            Repeater {
                model: dialog.hasDocument ? (dialog.documentRecord.sections || []) : []
                delegate: Column {
                    id: section
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: Theme.spacing.sm
                    MvText {
                        width: parent.width
                        text: section.modelData.title || ""
                        color: Theme.textPrimary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.md + 1
                        font.weight: Font.DemiBold
                    }
                    Repeater {
                        model: section.modelData.paragraphs || []
                        delegate: MvText {
                            required property string modelData
                            width: parent ? parent.width : 0
                            text: modelData
                            color: Theme.textSecondary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            wrapMode: Text.Wrap
                            lineHeight: 1.3
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.md
                        }
                    }
                    Repeater {
                        model: section.modelData.bullets || []
                        delegate: Row {
                            id: bullet
                            required property string modelData
                            width: parent ? parent.width : 0
                            spacing: Theme.spacing.sm
                            Rectangle { width: 5; height: 5; radius: 2.5; color: Theme.accent; y: 8 }
                            MvText {
                                width: bullet.width - 5 - bullet.spacing
                                text: bullet.modelData
                                color: Theme.textSecondary
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSize.md
                            }
                        }
                    }
                }
            }
        }
    }

    actions: [
        MvButton {
            objectName: "documentClose"
            variant: "secondary"
            text: I18n.tr.t("common.close")
            onClicked: dialog.close()
        }
    ]
}

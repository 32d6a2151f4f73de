import QtQuick
import Mirvane.Views

// Creates a channel or category at a slot, or edits one. Name required (trimmed); for a
// channel also the type (when creating) and a topic of at most 120 characters with its
// counter. Stays open on failure; the sidebar shows the failure.
MvDialog {
    id: dialog

    // "create" or "edit"; "channel" or "category".
    property string mode: "create"
    property string kind: "channel"
    // Creating: the slot. Editing: the item's id.
    property string slotCategoryId
    property string slotCategoryName
    property int slotIndex: 0
    property string itemId
    property string channelType: "text"

    readonly property bool forChannel: kind === "channel"
    readonly property string action: (mode === "create" ? "create" : "update") + (forChannel ? "Channel" : "Category")
    readonly property bool canSubmit: nameField.text.trim() !== "" && !ChannelSidebar.busy

    objectName: "channelFormDialog"
    title: mode === "create"
           ? I18n.tr.t(forChannel ? "channelSidebar.modal.createChannelTitle" : "channelSidebar.modal.createCategoryTitle")
           : I18n.tr.t(forChannel ? "channelSidebar.modal.channelKicker" : "channelSidebar.modal.categoryKicker")
    message: mode === "create"
             ? (forChannel ? (slotCategoryId !== ""
                              ? I18n.tr.t("channelSidebar.modal.createChannelInCategoryBody", { category: slotCategoryName })
                              : I18n.tr.t("channelSidebar.modal.createChannelBody"))
                           : I18n.tr.t("channelSidebar.modal.createCategoryBody"))
             : I18n.tr.t(forChannel ? "channelSidebar.modal.editBodyChannel" : "channelSidebar.modal.editBodyCategory")

    function openCreate(kindValue, categoryId, categoryName, index) {
        mode = "create"
        kind = kindValue
        slotCategoryId = categoryId
        slotCategoryName = categoryName
        slotIndex = index
        itemId = ""
        channelType = "text"
        nameField.text = ""
        topicField.text = ""
        open()
        nameField.input.forceActiveFocus()
    }
    function openEdit(kindValue, record) {
        mode = "edit"
        kind = kindValue
        itemId = record.id
        nameField.text = record.name || ""
        topicField.text = ChannelSidebar.cutTopic(record.topic || "")
        open()
        nameField.input.forceActiveFocus()
    }
    function submit() {
        if (!canSubmit)
            return
        if (mode === "create" && forChannel)
            ChannelSidebar.createChannel(nameField.text, topicField.text, channelType, slotCategoryId, slotIndex)
        else if (mode === "create")
            ChannelSidebar.createCategory(nameField.text, slotIndex)
        else if (forChannel)
            ChannelSidebar.updateChannel(itemId, nameField.text, topicField.text)
        else
            ChannelSidebar.updateCategory(itemId, nameField.text)
    }

    Connections {
        target: ChannelSidebar
        function onActionFinished(action, ok) {
            if (dialog.opened && action === dialog.action && ok)
                dialog.close()
        }
    }

    MvTextField {
        id: nameField
        objectName: "channelNameField"
        width: parent.width
        label: I18n.tr.t("channelSidebar.modal.nameLabel")
        placeholder: I18n.tr.t(dialog.forChannel ? "channelSidebar.modal.channelNamePlaceholder"
                                                 : "channelSidebar.modal.categoryNamePlaceholder")
        // Enter submits where the name is the only field (categories) and when creating.
        onAccepted: if (!dialog.forChannel || dialog.mode === "create") dialog.submit()
    }

    Column {
        width: parent.width
        spacing: Theme.spacing.xs + 2
        visible: dialog.forChannel && dialog.mode === "create"
        MvText {
            text: I18n.tr.t("channelSidebar.modal.typeLabel")
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
        }
        Row {
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "channelTypeText"
                variant: dialog.channelType === "text" ? "primary" : "secondary"
                Accessible.checkable: true
                Accessible.checked: dialog.channelType === "text"
                text: "# " + I18n.tr.t("channelSidebar.modal.typeText")
                onClicked: dialog.channelType = "text"
            }
            MvButton {
                objectName: "channelTypeVoice"
                variant: dialog.channelType === "voice" ? "primary" : "secondary"
                Accessible.checkable: true
                Accessible.checked: dialog.channelType === "voice"
                text: "◉ " + I18n.tr.t("channelSidebar.modal.typeVoice")
                onClicked: dialog.channelType = "voice"
            }
        }
    }

    MvTextField {
        id: topicField
        objectName: "channelTopicField"
        visible: dialog.forChannel
        width: parent.width
        label: I18n.tr.t("channelSidebar.modal.topicLabel")
        placeholder: I18n.tr.t("channelSidebar.modal.topicPlaceholder")
        // Longer input is cut while typing.
        maximumLength: 120
        hint: topicField.text.trim().length + " / 120"
    }

    actions: [
        MvButton {
            objectName: "channelFormCancel"
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "channelFormSubmit"
            enabled: dialog.canSubmit
            busy: ChannelSidebar.busy
            text: I18n.tr.t(dialog.mode === "create" ? "common.create" : "common.save")
            busyText: I18n.tr.t(dialog.mode === "create" ? "common.creating" : "common.processing")
            onClicked: dialog.submit()
        }
    ]
}

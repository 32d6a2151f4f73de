pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvane.Views

// The social home's right column: new group, the safety notes, the user search, requests
// both ways and the shared servers of the selected person.
Rectangle {
    id: column

    color: Theme.surface
    radius: Theme.radius.lg
    border.width: 1
    border.color: Theme.border
    clip: true

    Accessible.role: Accessible.Pane
    Accessible.name: I18n.tr.t("social.conversationPanel.title")

    // Reads `running` so that bindings follow it.
    function busy(key) { return FriendsPanel.running.length > 0 && FriendsPanel.isRunning(key) }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.implicitHeight + 2 * Theme.spacing.md
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Theme.spacing.md
            y: Theme.spacing.md
            width: flick.width - 2 * Theme.spacing.md
            spacing: Theme.spacing.md

            ColumnLayout {
                spacing: Theme.spacing.xxs
                Layout.fillWidth: true
                SectionKicker { text: I18n.tr.t("social.conversationPanel.kicker") }
                MvText {
                    text: I18n.tr.t("social.conversationPanel.title")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSize.lg
                    font.weight: Font.DemiBold
                }
                MvText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: I18n.tr.t("social.conversationPanel.subtitle")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
            }

            // New group.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                RowLayout {
                    Layout.fillWidth: true
                    MvText {
                        Layout.fillWidth: true
                        text: I18n.tr.t("social.conversationPanel.newGroupTitle")
                        color: Theme.textPrimary
                        font.weight: Font.DemiBold
                    }
                    MvButton {
                        objectName: "createGroupButton"
                        size: "sm"
                        text: I18n.tr.t("social.actions.createGroup")
                        onClicked: WorkspacePage.openGroupDialog()
                    }
                }
                MvText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: I18n.tr.t("social.conversationPanel.newGroupBody")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
            }

            // Safety notes.
            Repeater {
                model: [["social.conversationPanel.safetyPrivacyLabel", "social.conversationPanel.safetyPrivacyBody"],
                        ["social.conversationPanel.safetyModerationLabel", "social.conversationPanel.safetyModerationBody"]]
                MvText {
                    required property var modelData
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.xs
                    text: I18n.tr.t(modelData[0]) + " · " + I18n.tr.t(modelData[1])
                }
            }

            // Search.
            MvTextField {
                objectName: "friendSearch"
                Layout.fillWidth: true
                label: I18n.tr.t("social.conversationPanel.findUserTitle")
                placeholder: I18n.tr.t("social.search.placeholder")
                Accessible.name: I18n.tr.t("social.search.aria")
                text: FriendsPanel.query
                onTextEdited: value => FriendsPanel.query = value
            }
            MvText {
                objectName: "searchStatus"
                visible: FriendsPanel.searchState !== "results"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize.sm
                text: FriendsPanel.searchState === "loading" ? I18n.tr.t("social.search.loading")
                      : FriendsPanel.searchState === "empty" ? I18n.tr.t("social.search.noResults")
                      : I18n.tr.t("social.search.minChars")
            }
            Repeater {
                model: FriendsPanel.results
                PersonRow {
                    id: result
                    required property var record
                    objectName: "searchResult_" + record.userId
                    Layout.fillWidth: true
                    userId: record.userId
                    name: record.name
                    username: record.username
                    avatarUrl: record.avatarUrl
                    status: record.status
                    MvButton {
                        visible: result.record.relationshipState === "friends"
                        size: "sm"
                        variant: "secondary"
                        text: I18n.tr.t(result.record.hasConversation ? "social.actions.open" : "social.actions.startMessage")
                        onClicked: FriendsPanel.openConversation(result.record.userId)
                    }
                    MvChip {
                        visible: result.record.relationshipState === "blocked"
                        text: I18n.tr.t("social.state.blocked")
                        focusPolicy: Qt.NoFocus
                    }
                    MvButton {
                        objectName: "sendRequest_" + result.record.userId
                        visible: result.record.relationshipState === "none" || result.record.relationshipState === "rejected"
                        size: "sm"
                        text: I18n.tr.t("social.actions.sendRequest")
                        busy: column.busy("send:" + result.record.userId)
                        busyText: I18n.tr.t("social.actions.sendingRequest")
                        onClicked: FriendsPanel.sendRequest(result.record.userId)
                    }
                    MvButton {
                        visible: result.record.relationshipState === "incoming" && result.record.friendshipId !== ""
                        size: "sm"
                        text: I18n.tr.t("social.actions.accept")
                        busy: column.busy("accept:" + result.record.friendshipId)
                        busyText: I18n.tr.t("social.actions.accepting")
                        onClicked: FriendsPanel.accept(result.record.friendshipId, result.record.userId)
                    }
                    MvButton {
                        visible: result.record.relationshipState === "incoming" && result.record.friendshipId !== ""
                        size: "sm"
                        variant: "ghost"
                        text: I18n.tr.t("social.actions.reject")
                        busy: column.busy("reject:" + result.record.friendshipId)
                        busyText: I18n.tr.t("social.actions.rejecting")
                        onClicked: FriendsPanel.reject(result.record.friendshipId)
                    }
                    MvButton {
                        visible: result.record.relationshipState === "outgoing" && result.record.friendshipId !== ""
                        size: "sm"
                        variant: "ghost"
                        text: I18n.tr.t("social.actions.cancel")
                        busy: column.busy("withdraw:" + result.record.friendshipId)
                        busyText: I18n.tr.t("social.actions.cancelling")
                        onClicked: FriendsPanel.withdraw(result.record.friendshipId)
                    }
                }
            }

            // Incoming requests.
            SectionKicker {
                visible: FriendsPanel.incoming.count > 0
                text: I18n.tr.t("social.conversationPanel.incomingCount", { count: FriendsPanel.incoming.count })
            }
            Repeater {
                model: FriendsPanel.incoming
                ColumnLayout {
                    id: incomingRow
                    required property var record
                    objectName: "incoming_" + record.friendshipId
                    Layout.fillWidth: true
                    spacing: Theme.spacing.xs
                    PersonRow {
                        Layout.fillWidth: true
                        userId: incomingRow.record.userId
                        name: incomingRow.record.name
                        username: incomingRow.record.username
                        avatarUrl: incomingRow.record.avatarUrl
                        status: incomingRow.record.status
                        extra: incomingRow.record.timeText
                    }
                    Row {
                        Layout.alignment: Qt.AlignRight
                        spacing: Theme.spacing.xs
                        MvButton {
                            objectName: "accept_" + incomingRow.record.friendshipId
                            size: "sm"
                            text: I18n.tr.t("social.actions.accept")
                            busy: column.busy("accept:" + incomingRow.record.friendshipId)
                            busyText: I18n.tr.t("social.actions.accepting")
                            onClicked: FriendsPanel.accept(incomingRow.record.friendshipId, incomingRow.record.userId)
                        }
                        MvButton {
                            size: "sm"
                            variant: "ghost"
                            text: I18n.tr.t("social.actions.reject")
                            busy: column.busy("reject:" + incomingRow.record.friendshipId)
                            busyText: I18n.tr.t("social.actions.rejecting")
                            onClicked: FriendsPanel.reject(incomingRow.record.friendshipId)
                        }
                    }
                }
            }

            // Outgoing requests.
            SectionKicker {
                visible: FriendsPanel.outgoing.count > 0
                text: I18n.tr.t("social.conversationPanel.outgoingCount", { count: FriendsPanel.outgoing.count })
            }
            Repeater {
                model: FriendsPanel.outgoing
                ColumnLayout {
                    id: outgoingRow
                    required property var record
                    objectName: "outgoing_" + record.friendshipId
                    Layout.fillWidth: true
                    spacing: Theme.spacing.xs
                    PersonRow {
                        Layout.fillWidth: true
                        userId: outgoingRow.record.userId
                        name: outgoingRow.record.name
                        username: outgoingRow.record.username
                        avatarUrl: outgoingRow.record.avatarUrl
                        status: outgoingRow.record.status
                        extra: outgoingRow.record.timeText
                    }
                    Row {
                        Layout.alignment: Qt.AlignRight
                        spacing: Theme.spacing.xs
                        MvChip {
                            text: I18n.tr.t("social.state.pending")
                            focusPolicy: Qt.NoFocus
                        }
                        MvButton {
                            size: "sm"
                            variant: "ghost"
                            text: I18n.tr.t("social.actions.cancel")
                            busy: column.busy("withdraw:" + outgoingRow.record.friendshipId)
                            busyText: I18n.tr.t("social.actions.cancelling")
                            onClicked: FriendsPanel.withdraw(outgoingRow.record.friendshipId)
                        }
                    }
                }
            }

            // The selected person's shared servers.
            ColumnLayout {
                id: selected
                objectName: "selectedPerson"
                readonly property var person: FriendsPanel.selectedPerson
                visible: person !== null && person !== undefined
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                SectionKicker { text: I18n.tr.t("social.conversationPanel.selectedKicker") }
                RowLayout {
                    Layout.fillWidth: true
                    MvText {
                        Layout.fillWidth: true
                        text: I18n.tr.t("social.conversationPanel.sharedServersTitle")
                        color: Theme.textPrimary
                        font.weight: Font.DemiBold
                    }
                    MvButton {
                        visible: selected.person ? selected.person.isFriend : false
                        size: "sm"
                        variant: "danger"
                        text: I18n.tr.t("social.actions.removeFriend")
                        busy: selected.person ? column.busy("remove:" + selected.person.userId) : false
                        busyText: I18n.tr.t("social.actions.removingFriend")
                        onClicked: FriendsPanel.removeFriend(selected.person.userId)
                    }
                }
                Repeater {
                    model: selected.person ? selected.person.servers : []
                    RowLayout {
                        id: serverRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: Theme.spacing.sm
                        MvAvatar {
                            size: 28
                            source: serverRow.modelData.iconUrl
                            name: serverRow.modelData.name
                            userId: serverRow.modelData.id
                        }
                        MvText {
                            Layout.fillWidth: true
                            text: serverRow.modelData.name
                            wrapMode: Text.Wrap
                            color: Theme.textPrimary
                        }
                        MvText {
                            text: I18n.tr.t("social.conversationPanel.sharedServerMembers",
                                            { count: serverRow.modelData.memberCount })
                            color: Theme.textMuted
                            font.pixelSize: Theme.fontSize.xs
                        }
                    }
                }
                MvText {
                    visible: selected.person ? selected.person.servers.length === 0 : false
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                    text: selected.person && selected.person.isFriend
                          ? I18n.tr.t("social.conversationPanel.noSharedServerFriend")
                          : I18n.tr.t("social.conversationPanel.noSharedServerUser")
                }
            }
        }
    }

    // Creating a group: all friend contacts; the request is the page's.
    PeoplePickerDialog {
        id: groupDialog
        objectName: "createGroupDialog"
        title: I18n.tr.t("app.page.groupModal.title")
        message: I18n.tr.t("app.page.groupModal.description")
        confirmText: I18n.tr.t("app.page.groupModal.confirm")
        submitting: WorkspacePage.groupDialogSubmitting
        onConfirmed: (userIds, name) => WorkspacePage.createGroup(userIds, name)
        onClosed: WorkspacePage.closeGroupDialog()
    }
    Connections {
        target: WorkspacePage
        function onGroupDialogOpenChanged() {
            if (WorkspacePage.groupDialogOpen) {
                groupDialog.contacts = ConversationCentre.groupCandidates()
                groupDialog.start("")
            } else {
                groupDialog.close()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// Sign-in and registration. Field texts, modes, agreements and submitting live in the
// form object (SignIn); this view holds only which fields were touched, so a rule's error
// shows once the user has left the field or tried to submit.
Item {
    id: view

    readonly property bool registration: SignIn.mode === "register"
    // Field name -> true once left or submitted.
    property var touched: ({})

    function touch(name) {
        if (touched[name])
            return
        const next = Object.assign({}, touched)
        next[name] = true
        touched = next
    }
    // The form's own rules decide; the text follows the language.
    function errorFor(name) {
        const problemKey = SignIn.fieldProblems[name]
        return touched[name] && problemKey ? I18n.tr.t(problemKey) : ""
    }

    // Field objects in the order they are shown, by the names the form uses.
    readonly property var fieldsInOrder: [["identifier", identifierField], ["username", usernameField],
                                          ["displayName", displayNameField], ["email", emailField],
                                          ["password", passwordField]]

    // Never silent: when a rule stops the form, every field shows its error and the first
    // one that breaks a rule takes the focus (and scrolls into view).
    function submit() {
        if (SignIn.busy)
            return
        touched = { identifier: true, password: true, username: true, email: true, displayName: true }
        if (!SignIn.canSubmit) {
            const first = fieldsInOrder.find(entry => SignIn.fieldProblems[entry[0]] !== undefined)
            if (first)
                first[1].input.forceActiveFocus()
            return
        }
        SignIn.requestSubmit()
    }
    function switchMode() {
        touched = ({})
        SignIn.switchMode()
    }

    // The start-up benchmark times the first frame that shows this view; enable with
    // QT_LOGGING_RULES="mirvane.startup.info=true".
    property bool firstFrameTraced: false
    LoggingCategory {
        id: startupLog
        name: "mirvane.startup"
        defaultLogLevel: LoggingCategory.Warning
    }
    Connections {
        target: view.Window.window
        enabled: !view.firstFrameTraced
        function onFrameSwapped() {
            view.firstFrameTraced = true
            console.info(startupLog, "sign-in first frame " + Date.now())
        }
    }

    Flickable {
        id: flick
        objectName: "signInFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, layout.implicitHeight + 2 * Theme.spacing.lg)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Row {
            id: layout
            readonly property bool wide: flick.width >= Theme.signInWideFrom
            anchors.centerIn: parent
            spacing: wide ? Theme.spacing.xxl + Theme.spacing.lg : 0

            SignInHero {
                id: hero
                visible: layout.wide
                width: Theme.signInHeroWidth
                anchors.verticalCenter: parent.verticalCenter
                registration: view.registration
            }

            Rectangle {
                id: card
                objectName: "signInCard"
                width: Theme.signInCardWidth
                // Registration has more to show: tighter padding and spacing keep it in one screen.
                readonly property int padding: view.registration ? Theme.spacing.lg + 4 : Theme.spacing.xl
                implicitHeight: form.implicitHeight + 2 * padding
                anchors.verticalCenter: parent.verticalCenter
                radius: Theme.radius.xl
                color: Theme.glassCard
                border.width: 1
                border.color: Theme.border

                Column {
                    id: form
                    x: card.padding
                    y: card.padding
                    width: parent.width - 2 * card.padding
                    spacing: view.registration ? Theme.spacing.sm + 2 : Theme.spacing.lg

                    Column {
                        width: parent.width
                        spacing: Theme.spacing.xs + 2
                        MvText {
                            objectName: "formTitle"
                            width: parent.width
                            text: I18n.tr.t(view.registration ? "login.title.register" : "login.title.login")
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.xl + 2
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        MvText {
                            width: parent.width
                            text: I18n.tr.t(view.registration ? "login.subtitle.register" : "login.subtitle.login")
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.md
                        }
                    }

                    MvTextField {
                        id: identifierField
                        objectName: "identifierField"
                        visible: !view.registration
                        width: parent.width
                        focus: !view.registration
                        label: I18n.tr.t("login.field.identifier")
                        placeholder: I18n.tr.t("login.placeholder.identifier")
                        text: SignIn.identifier
                        errorText: view.errorFor("identifier")
                        onTextEdited: text => SignIn.identifier = text
                        onFocusLeft: if (text !== "") view.touch("identifier")
                        onAccepted: passwordField.input.forceActiveFocus()
                    }

                    MvTextField {
                        id: usernameField
                        objectName: "usernameField"
                        visible: view.registration
                        width: parent.width
                        focus: view.registration
                        label: I18n.tr.t("login.field.username")
                        placeholder: I18n.tr.t("login.placeholder.username")
                        hint: I18n.tr.t("login.usernameHint")
                        maximumLength: 32
                        text: SignIn.username
                        errorText: view.errorFor("username")
                        // The form lower-cases as typed; the field shows what it kept.
                        onTextEdited: text => SignIn.username = text
                        onFocusLeft: if (text !== "") view.touch("username")
                        onAccepted: displayNameField.input.forceActiveFocus()
                    }

                    MvTextField {
                        id: displayNameField
                        objectName: "displayNameField"
                        visible: view.registration
                        width: parent.width
                        label: I18n.tr.t("login.field.displayName")
                        placeholder: I18n.tr.t("login.placeholder.displayName")
                        maximumLength: 64
                        text: SignIn.displayName
                        errorText: view.errorFor("displayName")
                        onTextEdited: text => SignIn.displayName = text
                        onAccepted: emailField.input.forceActiveFocus()
                    }

                    MvTextField {
                        id: emailField
                        objectName: "emailField"
                        visible: view.registration
                        width: parent.width
                        label: I18n.tr.t("login.field.email")
                        placeholder: I18n.tr.t("login.placeholder.email")
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        text: SignIn.email
                        errorText: view.errorFor("email")
                        onTextEdited: text => SignIn.email = text
                        onFocusLeft: if (text !== "") view.touch("email")
                        onAccepted: passwordField.input.forceActiveFocus()
                    }

                    MvTextField {
                        id: passwordField
                        objectName: "passwordField"
                        width: parent.width
                        label: I18n.tr.t("login.field.password")
                        placeholder: I18n.tr.t(view.registration ? "login.placeholder.passwordRegister" : "login.placeholder.passwordLogin")
                        echoMode: TextInput.Password
                        text: SignIn.password
                        errorText: view.errorFor("password")
                        onTextEdited: text => SignIn.password = text
                        onFocusLeft: if (text !== "") view.touch("password")
                        onAccepted: view.submit()
                    }

                    LegalAgreementsPanel {
                        objectName: "legalPanel"
                        visible: view.registration
                        width: parent.width
                    }

                    Rectangle {
                        objectName: "formError"
                        visible: SignIn.error !== ""
                        width: parent.width
                        implicitHeight: errorRow.implicitHeight + 2 * Theme.spacing.sm + 2
                        radius: Theme.radius.md
                        color: Theme.dangerSubtle
                        border.width: 1
                        border.color: Theme.dangerBorder
                        Row {
                            id: errorRow
                            x: Theme.spacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 2 * Theme.spacing.md
                            spacing: Theme.spacing.sm
                            MvIcon { name: "alert"; size: 16; color: Theme.dangerText; anchors.verticalCenter: parent.verticalCenter }
                            MvText {
                                objectName: "formErrorText"
                                width: parent.width - 16 - parent.spacing
                                text: SignIn.error
                                color: Theme.dangerText
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSize.sm + 1
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: text
                            }
                        }
                    }

                    MvButton {
                        id: submitButton
                        objectName: "submitButton"
                        width: parent.width
                        size: "lg"
                        text: I18n.tr.t(view.registration ? "login.submit.register" : "login.submit.login")
                        busyText: I18n.tr.t("login.submit.loading")
                        busy: SignIn.busy
                        onClicked: view.submit()
                    }

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: Theme.spacing.xs
                        MvText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: I18n.tr.t(view.registration ? "login.switch.loginPrefix" : "login.switch.registerPrefix")
                            color: Theme.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.md
                        }
                        MvButton {
                            objectName: "switchModeButton"
                            anchors.verticalCenter: parent.verticalCenter
                            variant: "ghost"
                            size: "sm"
                            text: I18n.tr.t(view.registration ? "login.switch.loginAction" : "login.switch.registerAction")
                            enabled: !SignIn.busy
                            onClicked: view.switchMode()
                        }
                    }
                }
            }
        }
    }

    LegalDocumentDialog {
        objectName: "legalDocumentDialog"
    }
}

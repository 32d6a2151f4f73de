import QtQuick
import Mirvane.Views

// A message's content: rich text built by the client only from escaped pieces (links and
// mentions are our own spans), followed by the edited mark. A clicked link goes to the
// external-link confirmation, never straight to the browser.
Text {
    id: content

    property string richText
    property bool edited: false

    readonly property string editedMark: edited
        ? " <span style=\"color:" + Theme.textMuted + "; font-size:" + Theme.fontSize.xs + "px\">("
          + escapedText(I18n.tr.t("chat.edited")) + ")</span>"
        : ""

    function escapedText(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    // Links in the accent colour without the browser-blue underline; mentions bring their own.
    readonly property string linkStyle: "<style>a { color: " + Theme.accentHover + "; text-decoration: none; }</style>"

    textFormat: Text.RichText
    text: linkStyle + richText + editedMark
    wrapMode: Text.Wrap
    color: Theme.textPrimary
    linkColor: Theme.accentHover
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md
    lineHeight: 1.15

    Accessible.role: Accessible.StaticText
    Accessible.name: ""
    Accessible.ignored: true

    onLinkActivated: href => LinkRequests.requestFromContentHref(href)

    HoverHandler {
        cursorShape: content.hoveredLink.startsWith("http") ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}

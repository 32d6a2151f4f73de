.pragma library

// What a pointer click on a button does, for the accessibility Press and Toggle actions:
// a checkable button toggles first, then the button reports the click. A disabled button
// does nothing.
function click(button) {
    if (!button.enabled)
        return
    if (button.checkable) {
        button.toggle()
        button.toggled()
    }
    button.clicked()
}

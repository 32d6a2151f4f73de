/*
 * Grabs key combinations on X11 over its own xcb connection and reports presses and releases by
 * id. grab turns a keysym into keycodes and grabs each keycode with the shortcut's modifiers plus
 * each lock combination, undoing every grab if one fails; ungrab rebuilds and releases the same
 * pairs. When the socket is readable, readEvents takes every queued event, drops auto-repeat
 * release/press pairs if the server does not suppress them, and passes key events on to handle.
 * handle keeps a down flag per grab, so a held key is reported once and its release is matched by
 * keycode.
 */
#include "host/shortcuts/x11_key_grabber.h"

#include <QSocketNotifier>

#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb.h>
// The XKB header names a member after a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace mirvane::host {

namespace {

// xcb hands out replies and events in malloc'd blocks.
template <typename T>
using XcbPointer = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbPointer<T> owned(T *pointer)
{
    // Replies and events from xcb are freed with free, not delete.
    return XcbPointer<T>(pointer, &std::free);
}

// The modifiers a shortcut may name; everything else in an event's state is ignored.
constexpr std::uint16_t kShortcutModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::uint16_t modifiersOf(const Accelerator &accelerator)
{
    // Example: an accelerator with control and alt gives CONTROL | MOD_1; Mod1 and Mod4 are where
    // Alt and Super usually sit.
    std::uint16_t mask = 0;
    if (accelerator.shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (accelerator.control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (accelerator.alt)
        mask |= XCB_MOD_MASK_1;
    if (accelerator.super)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

std::unique_ptr<X11KeyGrabber> X11KeyGrabber::connect(const QByteArray &display)
{
    int screen = 0;
    // With a null name xcb uses the DISPLAY environment variable; screen receives the preferred
    // screen's number.
    xcb_connection_t *connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // xcb_connect returns a connection object even on failure, which has to be checked and then
    // disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11KeyGrabber>(new X11KeyGrabber(connection, screen));
}

X11KeyGrabber::X11KeyGrabber(xcb_connection_t *connection, int screen) : m_connection(connection)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks the roots iterator to the preferred screen, whose root window all grabs use.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data ? it.data->root : 0;

    // Without detectable auto-repeat a held key sends release/press pairs; readEvents
    // folds those, but the server doing it is cleaner.
    auto extension = owned(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (extension && extension->supported) {
        const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        auto flags = owned(xcb_xkb_per_client_flags_reply(
            connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
        // Only counts as on when the server's reply shows the flag set.
        m_detectableAutoRepeat = flags && (flags->value & flag);
    }

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyGrabber::readEvents);
}

X11KeyGrabber::~X11KeyGrabber()
{
    // The notifier goes before the connection, so it never watches a closed socket.
    delete m_notifier;
    xcb_disconnect(m_connection); // the server drops every grab of the connection
}

QList<std::uint8_t> X11KeyGrabber::keycodesOf(std::uint32_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Example: keycodes 8 to 255 give a count of 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = owned(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, std::uint8_t(count)), nullptr));
    QList<std::uint8_t> keycodes;
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return keycodes;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    // The row count comes from the reply's real length, so the loop never reads past the keysym
    // array.
    const int available = xcb_get_keyboard_mapping_keysyms_length(mapping.get()) / perKeycode;
    for (int i = 0; i < available; ++i) {
        for (int column = 0; column < perKeycode; ++column) {
            // A match in any column (a shifted level or another group) counts; break adds each
            // keycode once.
            if (keysyms[i * perKeycode + column] == keysym) {
                keycodes << std::uint8_t(setup->min_keycode + i);
                break;
            }
        }
    }
    return keycodes;
}

std::uint16_t X11KeyGrabber::numLockMask()
{
    const QList<std::uint8_t> numLock = keycodesOf(XK_Num_Lock);
    auto mapping = owned(xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (mapping && !numLock.isEmpty()) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        // The eight rows are the core modifiers Shift, Lock, Control and Mod1 to Mod5; row 4
        // holding Num Lock gives 1 << 4, Mod2.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                if (numLock.contains(keycodes[modifier * perModifier + i]))
                    return std::uint16_t(1u << modifier);
            }
        }
    }
    return XCB_MOD_MASK_2; // where Num Lock usually sits
}

QList<std::uint16_t> X11KeyGrabber::lockCombinations()
{
    const std::uint16_t numLock = numLockMask();
    // A passive grab matches the modifier state exactly, so each lock state needs its own grab;
    // with Num Lock on Mod2 this is {0, Lock, Mod2, Lock|Mod2}.
    return {0, XCB_MOD_MASK_LOCK, numLock, std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};
}

bool X11KeyGrabber::grabKeycode(std::uint8_t keycode, std::uint16_t modifiers,
                                QList<std::pair<std::uint8_t, std::uint16_t>> &taken)
{
    // A checked request plus xcb_request_check waits a round trip, so a refused grab is known at
    // once.
    auto error = owned(xcb_request_check(
        m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC)));
    if (error)
        return false; // BadAccess: another client holds it
    // Recorded so a later failure can undo exactly the grabs taken so far.
    taken.append({keycode, modifiers});
    return true;
}

void X11KeyGrabber::ungrabKeycodes(const QList<std::pair<std::uint8_t, std::uint16_t>> &taken)
{
    for (const auto &[keycode, modifiers] : taken)
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
    // xcb_ungrab_key only queues its requests; the flush sends them now.
    xcb_flush(m_connection);
}

bool X11KeyGrabber::grab(const QString &id, const Accelerator &accelerator)
{
    // A second grab under the same id is refused, not replaced.
    if (m_grabs.contains(id) || xcb_connection_has_error(m_connection))
        return false;
    const QList<std::uint8_t> keycodes = keycodesOf(accelerator.keysym());
    if (keycodes.isEmpty())
        return false;
    Grab grab;
    grab.keycodes = keycodes;
    grab.modifiers = modifiersOf(accelerator);
    QList<std::pair<std::uint8_t, std::uint16_t>> taken;
    // Example: a keysym on two keycodes needs 2 × 4 = 8 grabs, and all eight have to succeed.
    const QList<std::uint16_t> locks = lockCombinations();
    for (std::uint8_t keycode : keycodes) {
        for (std::uint16_t lock : locks) {
            if (!grabKeycode(keycode, grab.modifiers | lock, taken)) {
                ungrabKeycodes(taken);
                return false;
            }
        }
    }
    m_grabs.insert(id, grab);
    // Replies may have brought events along; they are not on the socket any more.
    QMetaObject::invokeMethod(this, &X11KeyGrabber::readEvents, Qt::QueuedConnection);
    return true;
}

void X11KeyGrabber::ungrab(const QString &id)
{
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.cend())
        return;
    QList<std::pair<std::uint8_t, std::uint16_t>> taken;
    // Builds the same keycode and modifier pairs that grab took, from the current lock masks.
    const QList<std::uint16_t> locks = lockCombinations();
    for (std::uint8_t keycode : it->keycodes) {
        for (std::uint16_t lock : locks)
            taken.append({keycode, std::uint16_t(it->modifiers | lock)});
    }
    m_grabs.erase(it);
    ungrabKeycodes(taken);
}

void X11KeyGrabber::readEvents()
{
    QList<xcb_generic_event_t *> events;
    // The whole queue is drained first, so a release and the press after it can be seen together.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        events << event;
    for (qsizetype i = 0; i < events.size(); ++i) {
        xcb_generic_event_t *event = events.at(i);
        // Without detectable auto-repeat a held key gives a release and a press with the
        // same time; both are dropped.
        if (!m_detectableAutoRepeat && (event->response_type & 0x7f) == XCB_KEY_RELEASE && i + 1 < events.size() &&
            (events.at(i + 1)->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *release = reinterpret_cast<xcb_key_release_event_t *>(event);
            const auto *press = reinterpret_cast<xcb_key_press_event_t *>(events.at(i + 1));
            if (release->detail == press->detail && release->time == press->time) {
                std::free(events.at(i + 1));
                std::free(event);
                // Also steps over the press that was freed with its release.
                ++i;
                continue;
            }
        }
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // Press and release events share one layout.
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            handle(type, key->detail, key->state);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false); // the display went away
}

void X11KeyGrabber::handle(std::uint8_t type, std::uint8_t keycode, std::uint16_t state)
{
    if (type == XCB_KEY_PRESS) {
        for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
            // Masking drops the lock bits: a state of Control | Lock compares as Control and
            // matches a Ctrl grab.
            if (!it->keycodes.contains(keycode) || (state & kShortcutModifiers) != it->modifiers)
                continue;
            // Only the first matching grab counts, and the held one stays reported once.
            if (it->down)
                return; // a repeat of the held key
            it->down = true;
            // Kept so the release is matched by this keycode even if the modifiers have changed.
            it->downKeycode = keycode;
            emit pressed(it.key());
            return;
        }
    } else if (type == XCB_KEY_RELEASE) {
        for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
            // Whatever modifiers are left: letting go of the main key ends it.
            if (!it->down || it->downKeycode != keycode)
                continue;
            it->down = false;
            emit released(it.key());
            return;
        }
    }
}

} // namespace mirvane::host

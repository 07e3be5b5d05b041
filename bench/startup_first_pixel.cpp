#include "startup_first_pixel.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace bench
{

FirstPixelWatch::FirstPixelWatch(const std::string& display)
{
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present)
        return;
    damageEventBase_ = damage->first_event;
    // The server answers damage requests only from a client that told it its version.
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screen.rem; ++i)
        xcb_screen_next(&screen);
    if (!screen.rem)
        return;
    // Top-level windows are children of the root: their creation and end are told here.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(connection_, screen.data->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, selected)) {
        free(error);
        return;
    }
    usable_ = true;
}

FirstPixelWatch::~FirstPixelWatch()
{
    xcb_disconnect(connection_);
}

void FirstPixelWatch::arm()
{
    windows_.clear();
}

bool FirstPixelWatch::waitReadable(int timeoutMs) const
{
    if (xcb_connection_has_error(connection_))
        return false; // the server is gone: nothing more will come
    pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
    return poll(&p, 1, std::max(timeoutMs, 0)) > 0;
}

FirstPixelWatch::Seen FirstPixelWatch::handleEvents()
{
    Seen seen = Seen::Nothing;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            windows_.push_back(created->window);
            // Once a program has created its window it still has to map it and wait for the
            // server's expose before drawing: this request is handled long before that.
            xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection_);
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            std::erase(windows_, destroyed->window);
        } else if (type == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
            const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (std::find(windows_.begin(), windows_.end(), damaged->drawable) != windows_.end())
                seen = Seen::Pixel;
        }
        // Errors (a window gone before its damage object was made) change nothing.
        free(event);
    }
    return seen;
}

bool FirstPixelWatch::waitFirstPixel(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (handleEvents() == Seen::Pixel)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(int(left.count())))
            return false;
    }
}

void FirstPixelWatch::waitWindowsGone(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        handleEvents();
        if (windows_.empty())
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(int(left.count())))
            return;
    }
}

} // namespace bench

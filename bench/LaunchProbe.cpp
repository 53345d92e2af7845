// Starts a program on the X display named by DISPLAY and watches its windows from outside:
// when its first top-level window is mapped, when the program first draws into it (the
// damage extension reports it), and when it has gone idle: the last moment it used the
// processor before a quiet spell of 300 ms (the caret's blinking costs too little to count).
// Then it ends the program.
//
// LaunchProbe [--title TEXT] [--timeout SECONDS] -- PROGRAM ARGS...
//   --title: the drawing that counts is the first one after the window's title contains TEXT.
// Prints "map", "title", "paint", "idle" (seconds from the start) and "rss_kb" lines.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The steady clock doesn't jump when the system time is set, so differences between two calls are
// valid, but a single value isn't a time of day.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the server's answer. The zero argument asks for the atom to be created if it doesn't
// exist yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The length 4096 counts four-byte units, so at most 16384 bytes are read. A failed request and an
// absent property both give an empty string. The bytes are returned as they are, whatever the
// property's type.
std::string Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    std::string value;
    if (reply)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

// The processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses, which may itself hold spaces or
    // parentheses. Splitting into words is reliable only after the last closing one.
    const size_t close = content.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Counting starts at 3 because the process number and the name were cut off. In "7 (a b) S 1
    // ..." the first word read is "S", field 3; fields 14 and 15 are the user and system time.
    for (int i = 3; fields >> field; ++i)
    {
        if (i == 14)
            utime = std::atol(field.c_str());
        else if (i == 15)
        {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return utime + stime;
}
} // namespace

int main(int argc, char** argv)
{
    std::string title;
    double timeout = 60;
    int first = 1;
    // Options end at "--" or at the first word that isn't an option, so first is left at the
    // program's name.
    for (; first < argc; ++first)
    {
        const std::string arg = argv[first];
        if (arg == "--title" && first + 1 < argc)
            title = argv[++first];
        else if (arg == "--timeout" && first + 1 < argc)
            timeout = std::atof(argv[++first]);
        else if (arg == "--")
        {
            ++first;
            break;
        }
        else
            break;
    }
    if (first >= argc)
    {
        std::fprintf(stderr, "usage: LaunchProbe [--title TEXT] [--timeout S] -- PROGRAM ARGS...\n");
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
    {
        std::fprintf(stderr, "LaunchProbe: no X display\n");
        return 2;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_query_extension_reply_t* damageExtension =
        xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present)
    {
        std::fprintf(stderr, "LaunchProbe: the X server has no damage extension\n");
        return 2;
    }
    // The damage extension requires the client to negotiate a version before its other requests.
    // The answer itself isn't used, only freed.
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    // The server assigns extension event numbers at run time, so this can't be a constant.
    const std::uint8_t damageNotify = damageExtension->first_event + XCB_DAMAGE_NOTIFY;

    const xcb_atom_t wmName = XCB_ATOM_WM_NAME;
    const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");

    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Asks for creation and mapping events of the root's direct children. It is sent before the
    // fork, so that the request is on its way before the program can create a window.
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(connection);

    // Taken before the fork, so every reported time includes creating the process and loading the
    // program.
    const double start = Now();
    const pid_t child = fork();
    if (child == 0)
    {
        // Returns only on failure. Then _exit leaves without running the exit handlers or flushing
        // the stdio buffers inherited from the parent.
        execvp(argv[first], argv + first);
        _exit(127);
    }

    std::set<xcb_window_t> windows;
    xcb_window_t mapped = XCB_WINDOW_NONE;
    std::optional<double> mapTime;
    std::optional<double> titleTime;
    std::optional<double> paintTime;
    std::optional<double> idleTime;
    // No real tick count is negative, so the first successful sample counts as a change.
    long lastTicks = -1;
    double lastCpuChange = start;
    double lastSample = 0;
    bool exited = false;
    int status = 0;
    rusage usage{};

    // An empty title matches at once, which makes the title time equal to the map time. Otherwise
    // the match is a case-sensitive search for the bytes anywhere in either name property.
    auto titleMatches = [&](xcb_window_t window)
    {
        if (title.empty())
            return true;
        return Property(connection, window, netWmName).find(title) != std::string::npos ||
               Property(connection, window, wmName).find(title) != std::string::npos;
    };

    const int fd = xcb_get_file_descriptor(connection);
    while (Now() - start < timeout)
    {
        // Idle: no processor time for 300 ms once the window has been drawn.
        const double now = Now();
        if (now - lastSample >= 0.005)
        {
            lastSample = now;
            const long ticks = CpuTicks(child);
            if (ticks != lastTicks)
            {
                lastTicks = ticks;
                lastCpuChange = now;
            }
        }
        // With a paint at 0.42 and the last processor use at 0.80, the test passes just after 1.10
        // and idle is 0.80, not 1.10. If the last use was seen at 0.40, idle is raised to the
        // paint time, 0.42.
        if (paintTime && now - lastCpuChange > 0.3)
        {
            idleTime = std::max(*paintTime, lastCpuChange - start);
            break;
        }
        // A match means the child has been reaped and usage filled in. Its number may then be
        // reused, so exited keeps the code below from signalling or waiting for it again.
        if (wait4(child, &status, WNOHANG, &usage) == child)
        {
            exited = true;
            break;
        }

        pollfd pfd{fd, POLLIN, 0};
        // Sleeps until the server sends something, but for 2 ms at most, so that processor
        // sampling goes on while no events arrive.
        poll(&pfd, 1, 2);
        // Drains the whole queue, since xcb may already hold events it has read, which poll on the
        // descriptor wouldn't show.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        {
            const double at = Now();
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY)
            {
                auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == root && !created->override_redirect)
                {
                    windows.insert(created->window);
                    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, created->window, XCB_CW_EVENT_MASK,
                                                 &events);
                    // Damage is watched from creation, before the window is known to be the one
                    // that counts, so early drawing isn't missed. At this level a report comes
                    // only when the damaged region goes from empty to non-empty.
                    const xcb_damage_damage_t damage = xcb_generate_id(connection);
                    xcb_damage_create(connection, damage, created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection);
                }
            }
            else if (type == XCB_MAP_NOTIFY)
            {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (windows.count(map->window) && mapped == XCB_WINDOW_NONE)
                {
                    mapped = map->window;
                    mapTime = at - start;
                    // A title set before mapping may cause no further property event, so it has to
                    // be checked here as well.
                    if (titleMatches(mapped))
                        titleTime = mapTime;
                }
            }
            else if (type == XCB_PROPERTY_NOTIFY)
            {
                auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->window == mapped && !titleTime &&
                    (property->atom == wmName || property->atom == netWmName) &&
                    titleMatches(mapped))
                    titleTime = at - start;
            }
            else if (type == damageNotify)
            {
                auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                // Every report is taken in, so that the next drawing reports again.
                xcb_damage_subtract(connection, damage->damage, XCB_NONE, XCB_NONE);
                xcb_flush(connection);
                // Drawing before the title matched is ignored: with drawings at 0.3 and 0.6 and
                // the title at 0.5, paint is 0.6.
                if (damage->drawable == mapped && titleTime && !paintTime)
                    paintTime = at - start;
            }
            std::free(event);
        }
    }

    if (mapTime)
        std::printf("map %.6f\n", *mapTime);
    if (titleTime)
        std::printf("title %.6f\n", *titleTime);
    if (paintTime)
        std::printf("paint %.6f\n", *paintTime);
    // The idle_over value is the time limit, not a measured moment; it says that no quiet spell
    // was seen after the paint.
    if (idleTime)
        std::printf("idle %.6f\n", *idleTime);
    else if (paintTime)
        std::printf("idle_over %.6f\n", timeout);
    if (mapped != XCB_WINDOW_NONE)
        std::printf("title_text %s\n", Property(connection, mapped, netWmName).c_str());

    if (!exited)
    {
        kill(child, SIGTERM);
        bool ended = false;
        // Gives the program about two seconds, 200 waits of 10 ms, to end by itself before it is
        // killed. Either way it must be reaped, because that fills in usage for the line below.
        for (int i = 0; i < 200 && !ended; ++i)
        {
            ended = wait4(child, &status, WNOHANG, &usage) == child;
            if (!ended)
                usleep(10000);
        }
        if (!ended)
        {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
        }
    }
    // On Linux ru_maxrss is the peak resident size in kilobytes, not the size at the end.
    std::printf("rss_kb %ld\n", usage.ru_maxrss);
    if (exited)
        std::printf("exited early\n");
    xcb_disconnect(connection);
    return 0;
}
